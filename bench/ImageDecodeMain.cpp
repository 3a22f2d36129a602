// Loads each file named on the command line once, as the viewer does (whole file in memory);
// the exit code counts the files that failed. What bench/jobs/images.sh times.
#include "ImageLoader.h"

int main(int argc, char** argv)
{
    int failed = 0;
    for (int i = 1; i < argc; ++i) {
        TPackedDib dib = LoadImageDib(argv[i], 1);
        failed += dib ? 0 : 1;
        FreeImageDib(dib);
    }
    return failed;
}
