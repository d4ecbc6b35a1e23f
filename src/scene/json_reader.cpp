#include "scene/json_reader.hpp"

#include <cmath>
#include <cstdio>

namespace Scenes::Json {

namespace {

// A key as one reference token of a JSON pointer: "~" and "/" escaped as "~0" and "~1".
std::string pointer_token(const std::string& key) {
    std::string out;
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

std::string type_of(const nlohmann::json& value) {
    if (value.is_number()) return "a number";
    if (value.is_string()) return "a string";
    if (value.is_boolean()) return "a boolean";
    if (value.is_array()) return "an array";
    if (value.is_object()) return "an object";
    return "null";
}

}  // namespace

std::string format_number(double x) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", x);
    return text;
}

std::string one_line(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return text;
}

Node Node::operator[](const std::string& key) const { return Node{value.at(key), path + "/" + pointer_token(key)}; }

Node Node::operator[](std::size_t index) const { return Node{value.at(index), path + "/" + std::to_string(index)}; }

void Node::fail(const std::string& message) const { throw ValueError(where(), message); }

void Node::expect_object(std::initializer_list<const char*> allowed) const {
    if (!value.is_object()) fail("expected an object, got " + type_of(value));
    for (const auto& item : value.items()) {
        bool known = false;
        for (const char* key : allowed) known = known || item.key() == key;
        if (known) continue;
        std::string keys;
        for (const char* key : allowed) keys += std::string(keys.empty() ? "" : ", ") + key;
        (*this)[item.key()].fail("unknown key \"" + item.key() + "\" (expected one of: " + keys + ")");
    }
}

Node Node::required(const char* key) const {
    if (!value.contains(key)) fail(std::string("missing key \"") + key + "\"");
    return (*this)[key];
}

std::size_t Node::array_size(std::size_t min_size, std::size_t max_size, const char* what) const {
    if (!value.is_array()) fail("expected an array, got " + type_of(value));
    const std::size_t size = value.size();
    if (min_size == max_size && size != min_size)
        fail("expected " + std::to_string(min_size) + " " + what + ", got " + std::to_string(size));
    if (size < min_size)
        fail(std::string("too few ") + what + ": " + std::to_string(size) + " (at least " + std::to_string(min_size) + ")");
    if (size > max_size)
        fail(std::string("too many ") + what + ": " + std::to_string(size) + " (at most " + std::to_string(max_size) + ")");
    return size;
}

float Node::number(double bound) const {
    if (!value.is_number()) fail("expected a number, got " + type_of(value));
    const double x = value.get<double>();
    if (!std::isfinite(x)) fail("expected a finite number");
    if (std::fabs(x) > bound)
        fail(format_number(x) + " is out of range [-" + format_number(bound) + ", " + format_number(bound) + "]");
    return static_cast<float>(x);
}

std::string Node::string(std::size_t max_length) const {
    if (!value.is_string()) fail("expected a string, got " + type_of(value));
    const std::string& text = value.get_ref<const std::string&>();
    if (text.empty()) fail("expected a non-empty string");
    if (text.size() > max_length) fail("longer than " + std::to_string(max_length) + " bytes");
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) fail("contains a control character");
    return text;
}

Vec3f Node::vector3(double bound) const {
    array_size(3, 3, "numbers");
    return Vec3f((*this)[0].number(bound), (*this)[1].number(bound), (*this)[2].number(bound));
}

}  // namespace Scenes::Json
