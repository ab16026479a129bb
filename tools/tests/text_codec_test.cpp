/*
 * Checks that UTF-8 input decodes as UTF-8, that GBK bytes of the same Chinese text fall back to
 * GBK, that a leading UTF-8 byte order mark is removed, and that an emoji is refused in GBK but
 * accepted in UTF-8.
 */
#include "notepad/text_codec.h"

#include <gtest/gtest.h>

namespace {

const QString chinese = QStringLiteral("维修记录：屏幕更换");

TEST(TextCodec, ReadsUtf8AndKeepsItsEncoding)
{
    const DecodedText decoded = decode_text_file(chinese.toUtf8());
    EXPECT_EQ(decoded.text, chinese);
    EXPECT_EQ(decoded.encoding, QByteArrayLiteral("UTF-8"));
}

TEST(TextCodec, ReadsGbkWhenTheBytesAreNotUtf8)
{
    QByteArray gbk;
    ASSERT_TRUE(encode_text_file(chinese, "GBK", gbk));
    // If the GBK bytes matched the UTF-8 bytes, the decode would succeed as UTF-8 and the GBK
    // fallback would go untested.
    EXPECT_NE(gbk, chinese.toUtf8());
    const DecodedText decoded = decode_text_file(gbk);
    EXPECT_EQ(decoded.text, chinese);
    EXPECT_EQ(decoded.encoding, QByteArrayLiteral("GBK"));
}

TEST(TextCodec, DropsTheUtf8ByteOrderMark)
{
    EXPECT_EQ(decode_text_file(QByteArray("\xEF\xBB\xBF") + chinese.toUtf8()).text, chinese);
}

TEST(TextCodec, RefusesCharactersThatGbkCannotHold)
{
    QByteArray bytes;
    EXPECT_FALSE(encode_text_file(QStringLiteral("emoji \U0001F600"), "GBK", bytes));
    EXPECT_TRUE(encode_text_file(QStringLiteral("emoji \U0001F600"), "UTF-8", bytes));
}

}  // namespace
