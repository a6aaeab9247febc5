// A program that imports zlib1.dll (linked with mingw-w64's libz.dll.a), for the import check.
#include <zlib.h>

#include <cstdio>

int main() { std::puts(zlibVersion()); }
