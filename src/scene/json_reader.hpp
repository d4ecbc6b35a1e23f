#pragma once

#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "math/matrix.hpp"

// Typed reads from a parsed JSON document. Each value travels with its JSON pointer
// ("/joints/2/limits"), so a value of the wrong type, out of range or under an unknown key is
// reported where it is. Internal to the scene loader.
namespace Scenes::Json {

// What is wrong with the value at `path`.
class ValueError : public std::runtime_error {
public:
    ValueError(std::string path, const std::string& message) : std::runtime_error(message), path(std::move(path)) {}
    std::string path;
};

// A value and where it sits in the document.
struct Node {
    const nlohmann::json& value;
    std::string path;  // "" for the document itself

    // The member `key` of this object, or the element `index` of this array.
    Node operator[](const std::string& key) const;
    Node operator[](std::size_t index) const;

    // The path as messages show it: "/" for the document itself.
    std::string where() const { return path.empty() ? "/" : path; }
    [[noreturn]] void fail(const std::string& message) const;

    // This is an object whose keys are all in `allowed`; otherwise an unknown key is reported.
    void expect_object(std::initializer_list<const char*> allowed) const;
    bool has(const char* key) const { return value.contains(key); }
    // The member `key`, reported as missing when absent.
    Node required(const char* key) const;

    // An array of min_size ... max_size elements; `what` names them in the message.
    std::size_t array_size(std::size_t min_size, std::size_t max_size, const char* what) const;
    // A finite number within [-bound, bound], as a float.
    float number(double bound) const;
    // A string of 1 ... max_length bytes without control characters.
    std::string string(std::size_t max_length) const;
    // Three numbers within [-bound, bound].
    Vec3f vector3(double bound) const;
};

// Parses `text` as nlohmann::json::parse does (its exceptions included), and then throws a
// ValueError at the first key that appears twice in one object: the parser would silently keep
// the last, and a repeated key is as much a slip as a misspelt one.
nlohmann::json parse_without_duplicate_keys(const std::string& text);

// "FILE:LINE:COLUMN: invalid JSON: WHAT" for text the parser rejects (the position is left out
// where the parser gives none and the offending token cannot be found).
std::string syntax_error(const std::string& text, const std::string& source, const nlohmann::json::exception& e);

// "%g" of a number, for messages.
std::string format_number(double x);
// A message kept to one line however odd its parts: control characters (from a path or a
// quoted token) become '?'.
std::string one_line(std::string text);

}  // namespace Scenes::Json
