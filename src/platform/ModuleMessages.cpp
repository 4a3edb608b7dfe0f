#include "ModuleMessages.h"

#include "Exception.h"

#include <QList>

#include <array>
#include <cerrno>
#include <cstring>

#include <iconv.h>

namespace vrn {

namespace {

constexpr int ShortStringSize = 256;
constexpr int MaxShortStringLength = 255;

constexpr int ProgramIdOffset = 0;
constexpr int ParamIntOffset = 256;
constexpr int ParamStrOffset = 260;
constexpr int CalledByUserOffset = 516;
constexpr int ToolbarVisibleOffset = 517;

constexpr int ButtonNameOffset = 0;
constexpr int SenderFlagOffset = 256;

constexpr char16_t ReplacementCharacter = 0xFFFD;

// One iconv descriptor per thread and direction: a descriptor keeps state
// between calls and must not be shared, and opening one costs more than a
// whole record.
class Converter
{
public:
    Converter(const char *to, const char *from)
        : m_descriptor(iconv_open(to, from))
    {
        if (m_descriptor == invalidDescriptor())
            throw Exception(QStringLiteral("Text conversion from %1 to %2 is not available")
                                .arg(QLatin1String(from), QLatin1String(to)));
    }
    ~Converter() { iconv_close(m_descriptor); }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    // Converts as much as it can; on return the pointers and counts have
    // moved past what was converted. Errors are left in errno.
    bool convert(const char *&in, size_t &inLeft, char *&out, size_t &outLeft)
    {
        char *input = const_cast<char *>(in);
        const size_t result = iconv(m_descriptor, &input, &inLeft, &out, &outLeft);
        in = input;
        if (result != size_t(-1))
            return true;
        const int error = errno;
        iconv(m_descriptor, nullptr, nullptr, nullptr, nullptr);
        errno = error;
        return false;
    }

private:
    static iconv_t invalidDescriptor() { return reinterpret_cast<iconv_t>(-1); }

    iconv_t m_descriptor;
};

Converter &toAnsi()
{
    thread_local Converter converter("CP949", "UTF-32LE");
    return converter;
}

Converter &fromAnsi()
{
    thread_local Converter converter("UTF-16LE", "CP949");
    return converter;
}

// CP949 uses one or two bytes a character; returns the count, 0 when the
// character has no CP949 form.
size_t encodeCharacter(char32_t character, char *bytes)
{
    if (character < 0x80) {
        bytes[0] = char(character);
        return 1;
    }
    const std::array<unsigned char, 4> utf32 = {
        uchar(character), uchar(character >> 8), uchar(character >> 16), uchar(character >> 24)};
    const char *in = reinterpret_cast<const char *>(utf32.data());
    size_t inLeft = utf32.size();
    char *out = bytes;
    size_t outLeft = 4;
    if (!toAnsi().convert(in, inLeft, out, outLeft))
        return 0;
    return 4 - outLeft;
}

void writeShortString(char *field, const QString &text)
{
    char *const characters = field + 1;
    size_t length = 0;
    for (const char32_t character : text.toUcs4()) {
        char bytes[4];
        size_t count = encodeCharacter(character, bytes);
        if (count == 0) {
            bytes[0] = '?';
            count = 1;
        }
        // Cut before the character so that no double-byte character is split.
        if (length + count > size_t(MaxShortStringLength))
            break;
        std::memcpy(characters + length, bytes, count);
        length += count;
    }
    field[0] = char(length);
}

QString readShortString(const char *field)
{
    size_t inLeft = uchar(field[0]);
    const char *in = field + 1;
    // Every CP949 character is one UTF-16 unit, and so is the replacement for
    // a bad byte, so the text never has more units than bytes.
    std::array<char16_t, MaxShortStringLength> units;
    char *out = reinterpret_cast<char *>(units.data());
    size_t outLeft = sizeof(units);
    while (inLeft > 0 && !fromAnsi().convert(in, inLeft, out, outLeft)) {
        const char16_t replacement = ReplacementCharacter;
        std::memcpy(out, &replacement, sizeof(replacement));
        out += sizeof(replacement);
        outLeft -= sizeof(replacement);
        // A byte that starts no character, or a lead byte whose second byte
        // is missing or wrong: skip it and go on from the next byte.
        if (errno != EILSEQ && errno != EINVAL)
            break;
        ++in;
        --inLeft;
    }
    const qsizetype count = qsizetype((sizeof(units) - outLeft) / sizeof(char16_t));
    return QString(reinterpret_cast<const QChar *>(units.data()), count);
}

void writeInt32(char *at, qint32 value)
{
    const auto bits = quint32(value);
    for (int i = 0; i < 4; ++i)
        at[i] = char(uchar(bits >> (8 * i)));
}

qint32 readInt32(const char *at)
{
    quint32 bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= quint32(uchar(at[i])) << (8 * i);
    return qint32(bits);
}

using OpenProgramBytes = std::array<char, OpenProgramRecordSize>;
using CommandButtonBytes = std::array<char, CommandButtonRecordSize>;

void encodeInto(OpenProgramBytes &record, const OpenProgramRecord &request)
{
    record.fill(0);
    writeShortString(record.data() + ProgramIdOffset, request.programId);
    writeInt32(record.data() + ParamIntOffset, request.paramInt);
    writeShortString(record.data() + ParamStrOffset, request.paramStr);
    record[CalledByUserOffset] = request.calledByUser ? 1 : 0;
    record[ToolbarVisibleOffset] = request.toolbarVisible ? 1 : 0;
}

void encodeInto(CommandButtonBytes &record, const CommandButtonRecord &request)
{
    record.fill(0);
    writeShortString(record.data() + ButtonNameOffset, request.buttonName);
    writeInt32(record.data() + SenderFlagOffset, request.senderFlag);
}

} // namespace

QByteArray encodeOpenProgram(const OpenProgramRecord &request)
{
    OpenProgramBytes record;
    encodeInto(record, request);
    return QByteArray(record.data(), qsizetype(record.size()));
}

OpenProgramRecord decodeOpenProgram(const char *record)
{
    OpenProgramRecord request;
    request.programId = readShortString(record + ProgramIdOffset);
    request.paramInt = readInt32(record + ParamIntOffset);
    request.paramStr = readShortString(record + ParamStrOffset);
    request.calledByUser = record[CalledByUserOffset] != 0;
    request.toolbarVisible = record[ToolbarVisibleOffset] != 0;
    return request;
}

QByteArray encodeCommandButton(const CommandButtonRecord &request)
{
    CommandButtonBytes record;
    encodeInto(record, request);
    return QByteArray(record.data(), qsizetype(record.size()));
}

CommandButtonRecord decodeCommandButton(const char *record)
{
    CommandButtonRecord request;
    request.buttonName = readShortString(record + ButtonNameOffset);
    request.senderFlag = readInt32(record + SenderFlagOffset);
    return request;
}

LResult sendOpenProgram(WindowHandle window, const OpenProgramRecord &request)
{
    OpenProgramBytes record;
    encodeInto(record, request);
    return sendMessage(window, OpenProgramMessage, WParam(record.data()), 0);
}

LResult sendCommandButton(WindowHandle window, const CommandButtonRecord &request)
{
    CommandButtonBytes record;
    encodeInto(record, request);
    return sendMessage(window, CommandButtonMessage, WParam(record.data()), 0);
}

} // namespace vrn
