// The picture tests start the same virtual display as the engine's window tests.
#include "engine/gl/virtual_display.cpp"
