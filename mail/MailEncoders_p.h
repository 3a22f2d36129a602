#pragma once
// The encoders' buffered reader: the source is read in large chunks, so that a group or a byte
// costs no system call, and a short read is the end of the source (a file that shrank).

#include "MailEncoders.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

class TMailSourceReader {
public:
    // What may be read past the bytes Available() gives, inside the buffer: the wide scans of
    // the quoted-printable encoder read whole blocks of 16 and 32 bytes.
    static constexpr std::size_t kSlack = 32;

    explicit TMailSourceReader(const TByteSource& source) : source_(source), buffer_(kChunk + kSlack) {}

    // Up to count bytes into out; fewer only at the end of the source.
    std::size_t Read(std::uint8_t* out, std::size_t count)
    {
        std::size_t done = 0;
        while (done < count) {
            if (pos_ == len_ && !Fill())
                break;
            const std::size_t take = std::min(count - done, len_ - pos_);
            std::memcpy(out + done, buffer_.data() + pos_, take);
            pos_ += take;
            done += take;
        }
        bytesRead_ += static_cast<std::int64_t>(done);
        return done;
    }

    // The next byte, or false at the end.
    bool ReadByte(std::uint8_t& byte)
    {
        if (pos_ == len_ && !Fill())
            return false;
        byte = buffer_[pos_++];
        ++bytesRead_;
        return true;
    }

    // Gives the byte just read back; only right after ReadByte returned true (so it is still in
    // the buffer).
    void StepBack()
    {
        --pos_;
        --bytesRead_;
    }

    bool AtEnd() { return pos_ == len_ && !Fill(); }

    // The bytes read ahead and not yet taken (refilled when none are left); empty at the end.
    // kSlack bytes past them may be read. They stay in place until the next refill, which
    // happens only when they have all been taken.
    std::string_view Available()
    {
        if (pos_ == len_ && !Fill())
            return {};
        return {reinterpret_cast<const char*>(buffer_.data()) + pos_, len_ - pos_};
    }
    // Takes count bytes of Available().
    void Consume(std::size_t count)
    {
        pos_ += count;
        bytesRead_ += static_cast<std::int64_t>(count);
    }

    std::int64_t BytesRead() const { return bytesRead_; }

private:
    static constexpr std::size_t kChunk = 57 * 45 * 64;  // whole groups of both group encoders

    bool Fill()
    {
        if (ended_ || offset_ >= source_.size)
            return false;
        const std::int64_t left = source_.size - offset_;
        const std::size_t want = left < static_cast<std::int64_t>(kChunk) ? static_cast<std::size_t>(left) : kChunk;
        int osError = 0;
        const std::int64_t got = source_.read(offset_, buffer_.data(), want, osError);
        if (got < 0)
            throw EReadError(osError);
        if (got == 0 || static_cast<std::uint64_t>(got) > want) {
            ended_ = true;
            return false;
        }
        offset_ += got;
        pos_ = 0;
        len_ = static_cast<std::size_t>(got);
        return true;
    }

    const TByteSource& source_;
    std::vector<std::uint8_t> buffer_;
    std::int64_t offset_ = 0;
    std::int64_t bytesRead_ = 0;
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    bool ended_ = false;
};
