#include "platform/output_buffer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "fakes/fake_platform.h"

namespace kestrivo {
namespace {

using testing::RecordingSink;

constexpr std::size_t chunk = 64 * 1024;

std::string pattern(std::size_t size) {
  std::string text(size, ' ');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('A' + i % 23);
  return text;
}

TEST(OutputBufferTest, SmallPiecesWaitForTheFlushAndGoOutInOneWrite) {
  RecordingSink sink;
  OutputBuffer output(sink);
  output.append("one ");
  output.append("");
  output.append("two\r\n");
  EXPECT_TRUE(sink.writeSizes.empty());
  output.flush();
  EXPECT_EQ(sink.bytes, "one two\r\n");
  EXPECT_EQ(sink.writeSizes, std::vector<std::size_t>{9});
}

TEST(OutputBufferTest, AnEmptyFlushWritesNothing) {
  RecordingSink sink;
  OutputBuffer output(sink);
  output.flush();
  output.append("x");
  output.flush();
  output.flush();
  EXPECT_EQ(sink.writeSizes, std::vector<std::size_t>{1});
}

// However the bytes arrive, in lines or in one huge piece, they leave in full chunks.
TEST(OutputBufferTest, ManyBytesLeaveInFullChunks) {
  const std::string all = pattern(3 * chunk + 1234);
  struct Case {
    const char* name;
    std::size_t piece;
  };
  const Case cases[] = {{"lines of 34", 34}, {"one piece", all.size()}, {"exactly a chunk", chunk}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingSink sink;
    OutputBuffer output(sink);
    for (std::size_t at = 0; at < all.size(); at += c.piece) {
      output.append(std::string_view(all).substr(at, c.piece));
    }
    output.flush();
    EXPECT_EQ(sink.bytes, all);
    EXPECT_EQ(sink.writeSizes, (std::vector<std::size_t>{chunk, chunk, chunk, 1234}));
  }
}

// Without exceptions a failed write ends the process instead of passing through.
#if defined(__cpp_exceptions)
TEST(OutputBufferTest, AFailedWritePassesThroughAndItsBytesAreNotSentAgain) {
  RecordingSink sink;
  sink.failAfter = 0;
  sink.failErrno = ENOSPC;
  OutputBuffer output(sink);
  output.append("lost");
  try {
    output.flush();
    FAIL() << "the write error did not pass through";
  } catch (const WriteError& error) {
    EXPECT_EQ(error.errorNumber(), ENOSPC);
    EXPECT_FALSE(error.readerGone());
  }
  sink.failAfter.reset();
  output.append("next");
  output.flush();
  EXPECT_EQ(sink.bytes, "next");
}
#endif  // __cpp_exceptions

TEST(WriteErrorTest, OnlyAClosedPipeMeansTheReaderHasGone) {
  EXPECT_TRUE(WriteError(EPIPE).readerGone());
  EXPECT_FALSE(WriteError(EIO).readerGone());
  EXPECT_STREQ(WriteError(ENOSPC).what(), "No space left on device");
}

}  // namespace
}  // namespace kestrivo
