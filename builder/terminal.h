#pragma once
// Whether an output stream is an interactive terminal, where a line can be redrawn in
// place: a terminal on Linux, a console on Windows. False for files, pipes and the
// null device.

#include <cstdio>

bool is_terminal(std::FILE* stream);
