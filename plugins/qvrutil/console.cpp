// Stubs, replaced as the members are built.
#include "util_methods.h"

void StdoutDestructor(TAVIobjectStruct*) {}
void StdoutFlush() {}
void StdoutWrite(TAVIstringStruct*) {}
int32_t ConsoleAttach(int32_t) { return 0; }
int32_t ConsoleFree() { return 0; }
void StdinFlush() {}
bool StdinIsReady() { return 0; }
TAVIstringStruct* StdinRead(int32_t) { return nullptr; }
int32_t StdinGetCharacter() { return 0; }
int32_t StdinReadInteger(int32_t*) { return 0; }
int32_t StdinReadDouble(double*) { return 0; }
int32_t StdinReadString(TAVIstringStruct**) { return 0; }
int32_t ReturnErrPtrQVR() { return 0; }
int32_t ReturnOutPtrQVR() { return 0; }
int32_t ReturnInPtrQVR() { return 0; }
bool IsFileDataForkOpenReadWriteQVR(TAVIfolderItemStruct*) { return 0; }
bool IsFileResourceForkOpenReadWriteQVR(TAVIfolderItemStruct*) { return 0; }
