/*
 * Hands Form1 to rt::runProgram and returns its result as the exit code.
 */
#include "form1.h"

#include "rt/program.h"

int main(int argc, char** argv) {
    return rt::runProgram<writedemo::Form1>(argc, argv);
}
