#pragma once

// Opens /dev/null on each of standard input, output and error that the program was started
// without. Otherwise the next descriptor opened (the X connection first of all) takes the
// closed number, and whatever the program prints would go into it. Call first thing in main,
// before anything opens a descriptor.
void reopen_closed_standard_streams();
