#pragma once

#include "students/student.h"

#include <QString>

// The roster "ГруппаЭкономистов": one Write-style line per student, made by rostermake, extended
// by rosteradd, listed by rosterview.
namespace roster {

// The roster's path as the programs write it: in the program directory.
QString path();

// Writes `student` on file `number` as one roster line: surname and grade quoted at their full
// width, 30 bytes with the line end.
void writeLine(qint16 number, const students::Студент& student);

// What a screen reader says of the input boxes that ask for student `index` (from 0) of the
// `count` a run asks for: "студент 2 из 5".
QString whichStudent(int index, int count);

}  // namespace roster
