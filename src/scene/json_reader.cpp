#include "scene/json_reader.hpp"

#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <vector>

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

// Follows the parser's events to know the JSON pointer of every key, and notes the first key
// that repeats within its object.
class DuplicateKeyFinder {
public:
    bool operator()(int, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        using Event = nlohmann::json::parse_event_t;
        // An array's elements are numbered as they start.
        if ((event == Event::object_start || event == Event::array_start || event == Event::value) && !open_.empty() &&
            !open_.back().object)
            open_.back().token = std::to_string(open_.back().next_index++);
        switch (event) {
            case Event::object_start: open_.emplace_back(true); break;
            case Event::array_start: open_.emplace_back(false); break;
            case Event::object_end:
            case Event::array_end: open_.pop_back(); break;
            case Event::key: {
                Container& object = open_.back();
                const std::string& key = parsed.get_ref<const std::string&>();
                object.token = pointer_token(key);
                if (!object.keys.insert(key).second && duplicate_path.empty()) {
                    for (const Container& container : open_) duplicate_path += "/" + container.token;
                    duplicate_key = key;
                }
                break;
            }
            case Event::value: break;
        }
        return true;
    }

    std::string duplicate_path;  // empty while no key repeated
    std::string duplicate_key;

private:
    struct Container {
        explicit Container(bool object) : object(object) {}
        bool object;
        std::set<std::string> keys;  // an object's keys so far
        std::size_t next_index = 0;  // an array's next element
        std::string token;           // the current key or index
    };
    std::vector<Container> open_;
};

// "LINE:COLUMN" of the 1-based byte position `byte` of `text`.
std::string line_and_column(const std::string& text, std::size_t byte) {
    const std::size_t index = std::min(byte > 0 ? byte - 1 : 0, text.size());
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < index; ++i)
        if (text[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    return std::to_string(line) + ":" + std::to_string(index - line_start + 1);
}

// The parser's own explanation without its "[json.exception.NAME.ID] " prefix and, for a
// parse error, without the "parse error at line L, column C: " that is given separately.
std::string parser_detail(const std::string& what) {
    const std::size_t bracket = what.find("] ");
    std::string detail = bracket == std::string::npos ? what : what.substr(bracket + 2);
    const std::string parse_error = "parse error";
    const std::size_t colon = detail.find(": ");
    if (detail.compare(0, parse_error.size(), parse_error) == 0 && colon != std::string::npos) detail = detail.substr(colon + 2);
    return detail;
}

}  // namespace

nlohmann::json parse_without_duplicate_keys(const std::string& text) {
    DuplicateKeyFinder finder;
    nlohmann::json document = nlohmann::json::parse(text, std::ref(finder));
    if (!finder.duplicate_path.empty())
        throw ValueError(finder.duplicate_path, "duplicate key \"" + finder.duplicate_key + "\" (each key appears once in an object)");
    return document;
}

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

// "FILE:LINE:COLUMN: invalid JSON: ..." for text the parser rejects.
std::string syntax_error(const std::string& text, const std::string& source, const nlohmann::json::exception& e) {
    if (const auto* parse = dynamic_cast<const nlohmann::json::parse_error*>(&e))
        return source + ":" + line_and_column(text, parse->byte) + ": invalid JSON: " + parser_detail(e.what());
    // A number too large for a double comes as "number overflow parsing '1e400'", without a
    // position: the token's first occurrence gives one.
    const std::string detail = parser_detail(e.what());
    const std::size_t open = detail.find('\'');
    const std::size_t close = detail.rfind('\'');
    if (open != std::string::npos && close > open + 1) {
        const std::size_t at = text.find(detail.substr(open + 1, close - open - 1));
        if (at != std::string::npos) return source + ":" + line_and_column(text, at + 1) + ": invalid JSON: " + detail;
    }
    return source + ": invalid JSON: " + detail;
}

}  // namespace Scenes::Json
