#pragma once

// Keeps glibc from handing freed heap memory back to the kernel after every frame.
//
// The software renderer allocates and frees a block of about 64 KiB for every draw call, and
// the demo issues a few hundred draw calls per frame. With glibc's default trim threshold each
// free of such a block at the top of the heap shrinks the heap with a system call, and the next
// allocation grows it again with fresh page faults; on a cold shader cache that alone drops the
// loop far below its 60 frames per second. Call once, first thing in main, before any thread
// or GL driver exists.
void keep_freed_heap_memory();
