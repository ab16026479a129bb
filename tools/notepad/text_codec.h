#pragma once
#include <QByteArray>
#include <QString>

// How the editor reads and writes a text file: UTF-8 when the bytes are valid UTF-8 (a byte
// order mark is dropped), else GBK, the encoding of Chinese Windows text files.
struct DecodedText {
    QString text;
    QByteArray encoding;  // "UTF-8" or "GBK"
};

DecodedText decode_text_file(const QByteArray& bytes);
// Encodes `text` in `encoding`; false when a character has no form in it.
bool encode_text_file(const QString& text, const QByteArray& encoding, QByteArray& bytes);
