// Feeds the program's JPEG decoder with mutations of a few valid pictures, from a fixed seed,
// for a given number of seconds: `jpeg_fuzz [seconds] [seed]`. A crash ends the run (the
// sanitizer build names it); a decode that takes longer than a few seconds counts as a hang:
// its input is written to jpeg_fuzz_hang.jpg and the run fails.

#include "fuzz_loop.h"
#include "platform/jpeg_image.h"
#include "support/jpeg_scans.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageWriter>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// The watchdog checks this every 200 ms, so a hang is reported between 5 and about 5.2 seconds
// after its decode began.
constexpr auto hang_limit = std::chrono::seconds(5);

// Encodes `image` with Qt's JPEG writer into memory. Progressive and quality settings vary the
// seeds' structure. seeds() drops an empty result.
QByteArray encoded(const QImage& image, bool progressive, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPG");
    writer.setProgressiveScanWrite(progressive);
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

std::vector<QByteArray> seeds()
{
    // 53 by 37 pixels, so neither side is a multiple of 8. Red rises 4 per column (up to 208),
    // green 6 per row (up to 216), and blue is x·y mod 256, which gives the picture fine detail to
    // code.
    QImage colour(53, 37, QImage::Format_RGB32);
    for (int y = 0; y < colour.height(); ++y)
        for (int x = 0; x < colour.width(); ++x)
            colour.setPixel(x, y, qRgb(x * 4, y * 6, (x * y) % 256));
    const QImage grey = colour.convertToFormat(QImage::Format_Grayscale8);
    // Baseline and progressive versions, each in colour and grey, at four qualities, plus a
    // picture from the test support.
    std::vector<QByteArray> pictures = {encoded(colour, false, 90), encoded(colour, true, 75),
                                        encoded(grey, false, 50), encoded(grey, true, 95),
                                        fixtally::test::progressive_jpeg_with_scans(20)};
    // Drops any picture the writer could not produce. main refuses to run with fewer than two
    // left.
    std::erase_if(pictures, [](const QByteArray& bytes) { return bytes.isEmpty(); });
    return pictures;
}

// One to a few edits of the kinds that break parsers: flipped bits, bytes set to edge values,
// marker bytes, cut or repeated stretches, a tail cut off.
QByteArray mutate(QByteArray bytes, std::mt19937_64& random)
{
    // Returns a position in [0, bound), or 0 for an empty bound, so there is never a modulo by
    // zero.
    auto pick = [&random](qsizetype bound) {
        return bound <= 0 ? qsizetype(0) : qsizetype(random() % quint64(bound));
    };
    static const char edges[] = {'\x00', '\x01', '\x7F', '\x80', '\xFE', '\xFF'};
    // One to four edits. The loop stops once the bytes are empty, since each case needs a position
    // inside them.
    const int edits = 1 + int(random() % 4);
    for (int i = 0; i < edits && !bytes.isEmpty(); ++i) {
        const qsizetype at = pick(bytes.size());
        switch (random() % 7) {
            case 0:
                bytes[at] = char(bytes[at] ^ (1 << (random() % 8)));
                break;
            case 1:
                bytes[at] = edges[random() % sizeof edges];
                break;
            case 2:
                bytes[at] = char(random());
                break;
            case 3:
                // Inserts 0xFF followed by a byte from 0xC0 to 0xFF (0xC0 + 0..0x3F). This is the
                // range where JPEG's frame, table, scan start and image end markers lie.
                bytes.insert(at, QByteArray("\xFF", 1).append(char(0xC0 + random() % 0x40)));
                break;
            case 4:
                // Removes 1 to 64 bytes from `at`. Qt stops the removal at the end of the array.
                bytes.remove(at, pick(64) + 1);
                break;
            case 5: {
                // Copies up to 256 bytes from `at`, repeats them 1 to 8 times, and inserts them
                // before a second random byte.
                const QByteArray stretch = bytes.mid(at, pick(256) + 1);
                bytes.insert(pick(bytes.size()), stretch.repeated(int(random() % 8) + 1));
                break;
            }
            default:
                // Keeps only the bytes before `at`. When `at` is 0 the array empties and no
                // further edit is made.
                bytes.truncate(at);
                break;
        }
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);  // the picture writer's plugins
    const fixtally::fuzz::Options options = fixtally::fuzz::parse_options(argc, argv);
    // Fractional seconds are dropped: --seconds 2.9 runs for 2 seconds.
    const int seconds = int(options.seconds);
    const quint64 seed = options.seed;
    const std::vector<QByteArray> pictures = seeds();
    if (pictures.size() < 2) {
        std::fprintf(stderr, "jpeg_fuzz: could not make the seed pictures\n");
        return 2;
    }

    // Holds the steady clock's tick count taken when a decode starts. The watchdog only measures
    // while it is non-zero.
    std::atomic<Clock::rep> decode_started{0};  // 0 while no decode runs
    std::atomic_bool finished = false;
    QByteArray current;
    // Wakes every 200 ms until `finished` is set, and ends the process once a single decode has
    // run past hang_limit.
    std::thread watchdog([&] {
        while (!finished) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const auto started = decode_started.load();
            if (started != 0 &&
                Clock::now().time_since_epoch().count() - started >
                    std::chrono::duration_cast<Clock::duration>(hang_limit).count()) {
                QFile out(QStringLiteral("jpeg_fuzz_hang.jpg"));
                if (out.open(QIODevice::WriteOnly))
                    out.write(current);
                std::fprintf(stderr,
                             "jpeg_fuzz: a decode hangs; its input is jpeg_fuzz_hang.jpg\n");
                // Ends at once, without destructors or a join, because the main thread is still
                // inside the hung decode.
                std::_Exit(1);
            }
        }
    });

    std::mt19937_64 random(seed);
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    quint64 runs = 0, decoded = 0;
    while (Clock::now() < end) {
        QByteArray input = pictures[random() % pictures.size()];
        // Mutations of mutations reach deeper than single edits.
        const int rounds = 1 + int(random() % 3);
        // One to three rounds of one to four edits each, so 1 to 12 edits in all.
        for (int i = 0; i < rounds; ++i) input = mutate(input, random);
        // Set before the start time, so a hang that is reported writes this input.
        current = input;
        decode_started = Clock::now().time_since_epoch().count();
        const QImage image = platform::decode_jpeg(input);
        // Cleared right after the decode, so the time spent mutating never counts toward a hang.
        decode_started = 0;
        ++runs;
        if (!image.isNull()) {
            ++decoded;
            // A decoded picture must not exceed platform::max_jpeg_side on either side. One that
            // does ends the run with status 1.
            if (image.width() > int(platform::max_jpeg_side) ||
                image.height() > int(platform::max_jpeg_side)) {
                std::fprintf(stderr, "jpeg_fuzz: a picture beyond the size limit was decoded\n");
                return 1;
            }
        }
    }
    // Stops the watchdog after its current 200 ms sleep. It is joined before the summary is
    // printed.
    finished = true;
    watchdog.join();
    std::printf("jpeg_fuzz: %llu inputs from seed %llu, %llu decoded, no crash or hang\n",
                static_cast<unsigned long long>(runs), static_cast<unsigned long long>(seed),
                static_cast<unsigned long long>(decoded));
    return 0;
}
