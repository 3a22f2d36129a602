// One job of the file viewer's reader per run, so bench/jobs/fileviewer.sh can time it beside
// the standard tool doing the same work:
//   fileviewer_job open FILE            open, then the first screen of text lines (LF)
//   fileviewer_job count FILE           the text line count with break byte 10 (Ctrl+End)
//   fileviewer_job search FILE TEXT [i] whole-file hex search; prints 1 or 0 (i: ignore case)
//   fileviewer_job jump FILE OFFSET     one screen of 40 hex lines from the line of OFFSET

#include "FileViewerJobs.h"

#include <cstring>

using namespace fvbench;

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s open|count|search|jump FILE ...\n", argv[0]);
        return 2;
    }
    const std::string job = argv[1];
    const std::string path = argv[2];
    if (job == "open") {
        TViewedFile file;
        file.StoreTheByte(10);
        OpenOrDie(file, path);
        std::printf("%zu\n", FirstScreen(file));
    } else if (job == "count") {
        std::printf("%d\n", CountLines(path));
    } else if (job == "search" && argc >= 4) {
        std::printf("%d\n", Search(path, argv[3], argc >= 5 && std::strcmp(argv[4], "i") == 0) ? 1 : 0);
    } else if (job == "jump" && argc >= 4) {
        Jump(path, std::atoll(argv[3]), stdout);
    } else {
        std::fprintf(stderr, "unknown job %s\n", job.c_str());
        return 2;
    }
    return 0;
}
