#pragma once
// The program's assets (":/icons/..."). A static library's resources are linked in only when
// something refers to them: the main block and the tests that need them call this once.
void InitOrbelaneResources();
