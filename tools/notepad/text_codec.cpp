/*
 * Decodes bytes as UTF-8 when a stateless UTF-8 decode reports no error, and as GBK otherwise.
 * Encoding fails for an encoding name the converter does not know, or for text that raises a
 * conversion error.
 */
#include "notepad/text_codec.h"

#include <QStringDecoder>
#include <QStringEncoder>

DecodedText decode_text_file(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString as_utf8 = utf8.decode(bytes);
    if (!utf8.hasError())
        return {as_utf8, QByteArrayLiteral("UTF-8")};
    QStringDecoder gbk("GBK", QStringConverter::Flag::Stateless);
    return {gbk.decode(bytes), QByteArrayLiteral("GBK")};
}

bool encode_text_file(const QString& text, const QByteArray& encoding, QByteArray& bytes)
{
    QStringEncoder encoder(encoding.constData(), QStringConverter::Flag::Stateless);
    if (!encoder.isValid())
        return false;
    bytes = encoder.encode(text);
    return !encoder.hasError();
}
