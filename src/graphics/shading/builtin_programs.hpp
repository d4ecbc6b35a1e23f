#pragma once

namespace Sarn {
class Context;
}

namespace Orvel::Shading {

class ShaderProgram;

// The registry of built-in programs lives from the library's start-up to its shutdown:
// Orvel::init calls create_builtin_registry, Orvel::deinit calls destroy_builtin_registry,
// which deletes every registered program.
void create_builtin_registry();
void destroy_builtin_registry();

// The built-in program "nop": the standard vertex stage and no fragment stage (in an OpenGL
// ES context, which needs one, a fragment stage writing 1 - depth as 24-bit colour for
// read_depth). Built on the
// first call with `context`, its logs printed on standard output, then registered; later calls
// return the same program and print nothing. Callers never delete it. Without a registry
// (before Orvel::init) the call is reported and returns null.
ShaderProgram* get_program_nop(const Sarn::Context* context);

// Finishes `program` step by step, printing "Builtin shader compile:\n%s\n" with the compile
// log and "Builtin shader link:\n%s\n" with the link log.
void build_builtin(ShaderProgram* program);

}  // namespace Orvel::Shading
