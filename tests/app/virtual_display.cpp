// The picture tests start the same virtual display as the engine's window tests.
#include "engine/backends/desktop/virtual_display.cpp"
