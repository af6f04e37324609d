#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

struct sqlite3;

// The code page of every text file the tool reads or writes, and of the bytes
// the checksum and the credential shift work on.
namespace corvalis::cp1252 {

// Characters the code page cannot hold become '?'.
QByteArray encode(const QString& text);
QString decode(const QByteArray& bytes);

// The code of one character in the code page, or -1 when it has none.
int codeOf(QChar c);
// The character of a code 0..255; a bijection over all 256 codes.
QChar charOf(int code);

// Text that can go into the TTUM file the bank reads: every character has
// a code in the page, and none is a control character, which would end a
// record early (a line break) or shift the fields after it (a tab). The one
// rule for outside text on its way there: the account import, the
// extraction and the TTUM line ask it. (The manual-payment file, XML, gives
// any character as a reference and has its own rule for what XML cannot
// carry.)
//
// Why `text` cannot go there, for a message: "a line feed (LF) at position
// 6", "the character "ॐ" (U+0950) at position 2"; an empty text when every
// character can.
QString fileTextFault(QStringView text);
// The text with each control character shown by its name between angle
// brackets ("12345<CR><LF>678"), so that a message can show a value whole.
QString visibleControls(QStringView text);
// file_text_fault(x) on an SQL connection: fileTextFault() of a text, NULL
// for a number, a null or a text without fault.
void registerFileTextFault(sqlite3* db);

} // namespace corvalis::cp1252
