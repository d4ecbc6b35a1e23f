/* The browser build's programs run under Node, where a WebAssembly program starts no other
   process: spawning fails as it does for a program that is not installed, and the caller
   reports it (the lab: no plot). Emscripten's C library declares posix_spawnp but has none. */
#include <errno.h>
#include <spawn.h>

int posix_spawnp(pid_t* pid, const char* file, const posix_spawn_file_actions_t* actions,
                 const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]) {
    (void)pid;
    (void)file;
    (void)actions;
    (void)attributes;
    (void)argv;
    (void)envp;
    return ENOSYS;
}
