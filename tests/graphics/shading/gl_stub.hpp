#pragma once

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

// Pure tests run without a GL context: GLEW's entry points stay null until glewInit, so this
// fixture points the ones the shading code calls at recording stubs. Every call is logged as
// "glName(args)"; a stub program knows the uniforms and attributes listed in `names`.
// Only for executables that never create a real context.
class GLStub {
public:
    GLStub() {
        calls().clear();
        names().clear();
        uploads().clear();
        sources().clear();
        next_name() = 1;
        __glewCreateProgram = [] { return record_name("glCreateProgram"); };
        __glewDeleteProgram = [](GLuint p) { record("glDeleteProgram(" + std::to_string(p) + ")"); };
        __glewUseProgram = [](GLuint p) { record("glUseProgram(" + std::to_string(p) + ")"); };
        __glewGetUniformLocation = [](GLuint, const GLchar* name) {
            record(std::string("glGetUniformLocation(") + name + ")");
            return location_of(name);
        };
        __glewGetAttribLocation = [](GLuint, const GLchar* name) {
            record(std::string("glGetAttribLocation(") + name + ")");
            return location_of(name);
        };
        __glewUniformMatrix3fv = [](GLint location, GLsizei, GLboolean, const GLfloat* v) {
            record("glUniformMatrix3fv(" + std::to_string(location) + ")");
            uploads().push_back({location, std::vector<float>(v, v + 9)});
        };
        __glewUniformMatrix4fv = [](GLint location, GLsizei, GLboolean, const GLfloat* v) {
            record("glUniformMatrix4fv(" + std::to_string(location) + ")");
            uploads().push_back({location, std::vector<float>(v, v + 16)});
        };
        __glewLinkProgram = [](GLuint p) { record("glLinkProgram(" + std::to_string(p) + ")"); };
        __glewValidateProgram = [](GLuint p) { record("glValidateProgram(" + std::to_string(p) + ")"); };
        __glewGetProgramiv = [](GLuint, GLenum, GLint* value) { *value = GL_TRUE; };
        __glewCreateShader = [](GLenum) { return record_name("glCreateShader"); };
        __glewShaderSource = [](GLuint s, GLsizei, const GLchar* const* text, const GLint*) {
            record("glShaderSource(" + std::to_string(s) + ")");
            sources().push_back(text[0]);
        };
        __glewCompileShader = [](GLuint s) { record("glCompileShader(" + std::to_string(s) + ")"); };
        __glewGetShaderiv = [](GLuint, GLenum, GLint* value) { *value = GL_TRUE; };
        __glewDeleteShader = [](GLuint s) { record("glDeleteShader(" + std::to_string(s) + ")"); };
        __glewAttachShader = [](GLuint p, GLuint s) {
            record("glAttachShader(" + std::to_string(p) + "," + std::to_string(s) + ")");
        };
        __glewDetachShader = [](GLuint p, GLuint s) {
            record("glDetachShader(" + std::to_string(p) + "," + std::to_string(s) + ")");
        };
        // Logs are empty: building a built-in program prints them.
        __glewIsShader = [](GLuint) -> GLboolean { return GL_TRUE; };
        __glewIsProgram = [](GLuint) -> GLboolean { return GL_TRUE; };
        __glewGetShaderInfoLog = [](GLuint, GLsizei size, GLsizei* length, GLchar* log) { empty_log(size, length, log); };
        __glewGetProgramInfoLog = [](GLuint, GLsizei size, GLsizei* length, GLchar* log) { empty_log(size, length, log); };
    }
    ~GLStub() {
        __glewIsShader = nullptr;
        __glewIsProgram = nullptr;
        __glewGetShaderInfoLog = nullptr;
        __glewGetProgramInfoLog = nullptr;
        __glewCreateProgram = nullptr;
        __glewDeleteProgram = nullptr;
        __glewUseProgram = nullptr;
        __glewGetUniformLocation = nullptr;
        __glewGetAttribLocation = nullptr;
        __glewUniformMatrix3fv = nullptr;
        __glewUniformMatrix4fv = nullptr;
        __glewLinkProgram = nullptr;
        __glewValidateProgram = nullptr;
        __glewGetProgramiv = nullptr;
        __glewCreateShader = nullptr;
        __glewShaderSource = nullptr;
        __glewCompileShader = nullptr;
        __glewGetShaderiv = nullptr;
        __glewDeleteShader = nullptr;
        __glewAttachShader = nullptr;
        __glewDetachShader = nullptr;
    }
    GLStub(const GLStub&) = delete;
    GLStub& operator=(const GLStub&) = delete;

    struct Upload {
        int location;
        std::vector<float> values;  // as GL receives them (column-major)
    };

    static std::vector<std::string>& calls() {
        static std::vector<std::string> recorded;
        return recorded;
    }
    // Active names of every stub program and their locations; others answer -1.
    static std::map<std::string, int>& names() {
        static std::map<std::string, int> known;
        return known;
    }
    static std::vector<Upload>& uploads() {
        static std::vector<Upload> recorded;
        return recorded;
    }
    static std::vector<std::string>& sources() {
        static std::vector<std::string> recorded;
        return recorded;
    }
    static void clear_calls() {
        calls().clear();
        uploads().clear();
    }

private:
    static GLuint& next_name() {
        static GLuint next = 1;
        return next;
    }
    static void record(const std::string& call) { calls().push_back(call); }
    static void empty_log(GLsizei size, GLsizei* length, GLchar* log) {
        if (length != nullptr) *length = 0;
        if (log != nullptr && size > 0) log[0] = '\0';
    }
    static GLuint record_name(const char* function) {
        const GLuint name = next_name()++;
        record(std::string(function) + "()=" + std::to_string(name));
        return name;
    }
    static GLint location_of(const char* name) {
        const auto found = names().find(name);
        return found == names().end() ? -1 : found->second;
    }
};
