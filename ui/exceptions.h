/*
 * Gives the framework its own exception types on top of the standard ones, so a caller can catch
 * them by their own type or by the standard base: std::logic_error covers the argument, format,
 * cast and not-implemented errors, std::runtime_error the missing component. The two argument
 * errors build their text from a parameter name and keep that name.
 */
#pragma once
// The errors the UI framework throws on misuse.
#include <stdexcept>
#include <string>

namespace Vorlane {

class ArgumentNullException : public std::invalid_argument {
public:
    explicit ArgumentNullException(const std::string& parameter)
        : std::invalid_argument("Value cannot be null. (Parameter '" + parameter + "')"),
          _parameter(parameter) {}
    const std::string& Parameter() const { return _parameter; }

private:
    std::string _parameter;
};

class ArgumentOutOfRangeException : public std::out_of_range {
public:
    // Expects the bare parameter name, not a message: "touch" gives a text ending in (Parameter
    // 'touch').
    explicit ArgumentOutOfRangeException(const std::string& parameter)
        : std::out_of_range("Specified argument was out of the range of valid values. (Parameter '" +
                            parameter + "')"),
          _parameter(parameter) {}
    const std::string& Parameter() const { return _parameter; }

private:
    std::string _parameter;
};

class FormatException : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

class NotImplementedException : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class InvalidCastException : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// A component that a call needs is not there.
class MissingComponentException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace Vorlane
