// Encodes a file with one of the mail encoders, as the mail client does (the file read through
// its byte source, the client's message pump called where the encoder pumps), and writes the
// lines to standard output, one per line. bench/jobs/mail.sh times it beside base64.
#include "FileIo.h"
#include "MailEncoders.h"
#include "MailPump.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

namespace {

template <class TEncoder>
int Run(const TByteSource& source)
{
    TMailLines lines;
    TEncoder encoder(source, lines);
    encoder.Pump = MakeEncoderPump();
    encoder.Encode();
    const std::string_view text = lines.Text();
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: mail_encode_bench --base64|--uu|--qp FILE\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    TReadOnlyFile file;
    if (file.Open(argv[2]) != 0) {
        std::fprintf(stderr, "cannot open %s\n", argv[2]);
        return 1;
    }
    const TByteSource source = FileByteSource(file);
    try {
        if (std::strcmp(argv[1], "--base64") == 0)
            return Run<TBase64>(source);
        if (std::strcmp(argv[1], "--uu") == 0)
            return Run<TUUCode>(source);
        if (std::strcmp(argv[1], "--qp") == 0)
            return Run<TQuotedPrintable>(source);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    std::fprintf(stderr, "unknown encoder %s\n", argv[1]);
    return 2;
}
