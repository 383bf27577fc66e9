/*
 * Stores one column of a result compactly and gives its values back as QVariants. Values of fixed
 * width lie packed in fixed_, text lies as UTF-8 in text_ with the end of each row in ends_, and
 * the rest is kept in variants_. Rows are appended in order, and a finished value or a null adds
 * one to size_; long text may come in parts, which endTextValue closes or dropTextParts takes
 * back. Blanks that pad char(n) text are stripped on the way in and restored by value(). Once the
 * column is filled, finish gives back spare memory.
 */
#include "common/db/columns.h"

#include "common/db/dberror.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <charconv>
#include <cstring>
#include <limits>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

#include <sql.h>
#include <sqlext.h>

namespace db::detail {

namespace {

// From this size a block is pages mapped for it alone.
constexpr std::size_t MappedBytes = 1 << 20;

// Rounds up to whole pages: with pages of 4096 bytes, 5000 becomes 8192.
std::size_t pagesFor(std::size_t bytes)
{
    static const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

}  // namespace

void* resizeBlock(void* block, std::size_t bytes, std::size_t used, std::size_t wanted)
{
    // The size alone tells how the block was obtained, so `bytes` has to be the size last asked
    // for it here; a wrong one could hand mapped pages to free.
    const bool mapped = bytes >= MappedBytes;
    if (wanted == 0) {
        if (mapped)
            ::munmap(block, pagesFor(bytes));
        else
            std::free(block);
        return nullptr;
    }
    if (wanted >= MappedBytes) {
        void* p = MAP_FAILED;
        if (mapped) {
            // mremap can move the pages to another address without copying what they hold, which
            // keeps the growth of a big column cheap.
            p = ::mremap(block, pagesFor(bytes), pagesFor(wanted), MREMAP_MAYMOVE);
        } else {
            p = ::mmap(nullptr, pagesFor(wanted), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p != MAP_FAILED) {
                if (used > 0)
                    std::memcpy(p, block, used);
                std::free(block);
            }
        }
        // The old block is still the caller's: it is freed only after its copy is made, and a
        // failed mremap leaves it mapped.
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        return p;
    }
    if (mapped) {
        void* p = std::malloc(wanted);
        if (!p)
            throw std::bad_alloc();
        std::memcpy(p, block, std::min(used, wanted));
        ::munmap(block, pagesFor(bytes));
        return p;
    }
    void* p = std::realloc(block, wanted);
    if (!p)
        throw std::bad_alloc();
    return p;
}

// The width of one value in fixed_, by which appendFixed copies and value() finds a row, so it
// must match the type that load reads. Kinds kept elsewhere have 0.
int fixedSize(Kind kind)
{
    switch (kind) {
    case Kind::Int:
    case Kind::UInt:
        return 4;
    case Kind::LongLong:
    case Kind::ULongLong:
    case Kind::Double:
        return 8;
    case Kind::Date:
        return int(sizeof(DATE_STRUCT));
    case Kind::Time:
        return int(sizeof(TIME_STRUCT));
    case Kind::DateTime:
        return int(sizeof(TIMESTAMP_STRUCT));
    case Kind::Text:
    case Kind::Spelled:
    case Kind::Variant:
        break;
    }
    return 0;
}

// Accepts a number only in the plain spelling it is printed in and gives an invalid QVariant for
// the rest, so that "007" or "1.50" stays text. "12" gives an int, "3000000000" a qlonglong and
// "1.5e+20" a double.
QVariant spelledNumber(const char* text, std::size_t bytes)
{
    const char* const end = text + bytes;
    const auto digits = [end](const char*& p) {
        const char* start = p;
        while (p < end && *p >= '0' && *p <= '9')
            ++p;
        return std::size_t(p - start);
    };
    const char* p = text;
    if (p < end && *p == '-')
        ++p;
    const char* const whole = p;
    const std::size_t wholeDigits = digits(p);
    if (wholeDigits == 0 || (wholeDigits > 1 && *whole == '0'))
        return {};
    if (p == end) {
        qint64 v = 0;
        const auto [at, error] = std::from_chars(text, end, v);
        if (error != std::errc() || at != end)
            return {};  // more than 64 bits: no integer SQLite wrote
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
            return int(v);
        return qlonglong(v);
    }
    if (*p++ != '.')
        return {};
    const std::size_t fractionDigits = digits(p);
    // digits has moved p past the fraction, so p[-1] is its last digit. A closing 0 is refused
    // unless it stands alone: "2.0" passes, "2.50" does not.
    if (fractionDigits == 0 || (fractionDigits > 1 && p[-1] == '0'))
        return {};
    if (p < end) {
        // An exponent needs its sign and at least two digits: "1.0e+20" passes, "1.0e20" does not.
        if (*p++ != 'e' || p == end || (*p != '+' && *p != '-'))
            return {};
        ++p;
        if (digits(p) < 2 || p != end)
            return {};
    }
    double v = 0;
    const auto [at, error] = std::from_chars(text, end, v);
    if (error != std::errc() || at != end)
        return {};
    return v;
}

void Column::setBit(std::vector<std::uint64_t>& bits, std::size_t row)
{
    // The bits reach only as far as the last row set, so a reader must take a row beyond them as
    // 0, as value() does for padded_.
    if (bits.size() <= row / 64)
        bits.resize(row / 64 + 1, 0);
    bits[row / 64] |= std::uint64_t(1) << (row % 64);
}

void Column::appendNull()
{
    setBit(nulls_, size_);
    // A null takes a place in the store as well: an empty variant, an empty stretch of text or
    // zero bytes. Without it the rows that follow would be read from the wrong place.
    switch (kind_) {
    case Kind::Variant:
        variants_.emplace_back();
        break;
    case Kind::Text:
    case Kind::Spelled:
        ends_.push_back(ends_.empty() ? 0 : ends_.back());
        break;
    default:
        fixed_.appendZeros(size_t(fixedSize(kind_)));
        break;
    }
    ++size_;
}

void Column::appendFixed(const void* data)
{
    fixed_.append(static_cast<const unsigned char*>(data), size_t(fixedSize(kind_)));
    ++size_;
}

void Column::endText(std::size_t utf16Units)
{
    // The blanks that pad a char(n) value to its width are not kept.
    const std::size_t start = ends_.empty() ? 0 : ends_.back();
    // The first value that is not empty sets the common length, in UTF-16 units. For char(5), "ab
    // " sets 5, is stored as "ab" and marked as padded; a value of another length, such as one
    // with an emoji in it, keeps its blanks.
    if (padWidth_ > 0 && paddedTo_ == 0)
        paddedTo_ = utf16Units;
    if (padWidth_ > 0 && utf16Units == paddedTo_ && text_.size() > start && text_.back() == ' ') {
        std::size_t end = text_.size();
        while (end > start && text_[end - 1] == ' ')
            --end;
        text_.resize(end);
        setBit(padded_, size_);
    }
    // ends_ holds 32-bit offsets, so the text of all rows together may take 4294967295 bytes at
    // most.
    if (text_.size() > std::numeric_limits<std::uint32_t>::max())
        throw DbError(errors::BadArgument, QStringLiteral("The result holds more text than a recordset can keep."));
    ends_.push_back(std::uint32_t(text_.size()));
    ++size_;
}

void Column::appendUtf8(const char* data, std::size_t bytes)
{
    appendUtf8Part(data, bytes);
    endText(std::exchange(partUnits_, 0));
}

void Column::appendUtf16(const char16_t* data, std::size_t units)
{
    std::size_t ascii = 0;
    while (ascii < units && data[ascii] < 0x80)
        ++ascii;
    // One byte for each unit of the ASCII beginning and three for each one after it are enough, as
    // a pair takes four bytes for its two units. Pure ASCII thus asks for no more than it fills.
    text_.commit(toUtf8(data, units, text_.grow(ascii + (units - ascii) * 3)));
    endText(units);
}

void Column::appendUtf8Part(const char* data, std::size_t bytes)
{
    text_.append(data, bytes);
    if (padWidth_ > 0) {
        // UTF-16 units: one per lead byte, two for a four-byte sequence.
        for (std::size_t i = 0; i < bytes; ++i) {
            const auto c = static_cast<unsigned char>(data[i]);
            partUnits_ += (c & 0xC0) != 0x80;
            partUnits_ += c >= 0xF0;
        }
    }
}

void Column::appendUtf16Part(const char16_t* data, std::size_t units)
{
    if (units == 0)
        return;
    partUnits_ += units;
    // A pair split between two parts is written once both halves are here.
    char16_t joined[2];
    if (pendingSurrogate_) {
        joined[0] = pendingSurrogate_;
        joined[1] = data[0];
        pendingSurrogate_ = 0;
        // If the new part does not begin with a low half, the held one is written alone and
        // data[0] is left for the conversion below.
        const bool pair = joined[1] >= 0xDC00 && joined[1] < 0xE000;
        text_.commit(toUtf8(joined, pair ? 2 : 1, text_.grow(6)));
        if (pair) {
            ++data;
            --units;
        }
    }
    // A high half at the end waits for the next part, since toUtf8 would turn it into U+FFFD.
    if (units > 0 && data[units - 1] >= 0xD800 && data[units - 1] < 0xDC00) {
        pendingSurrogate_ = data[units - 1];
        --units;
    }
    text_.commit(toUtf8(data, units, text_.grow(units * 3)));
}

void Column::endTextValue()
{
    if (pendingSurrogate_) {
        text_.commit(toUtf8(&pendingSurrogate_, 1, text_.grow(3)));
        pendingSurrogate_ = 0;
    }
    endText(std::exchange(partUnits_, 0));
}

void Column::dropTextParts()
{
    // Goes back to the end of the last finished row; ends_ and size_ have not moved for the
    // unfinished one.
    text_.resize(ends_.empty() ? 0 : ends_.back());
    partUnits_ = 0;
    pendingSurrogate_ = 0;
}

std::size_t Column::toUtf8(const char16_t* data, std::size_t units, char* out)
{
    std::size_t at = 0;
    for (std::size_t i = 0; i < units; ++i) {
        char32_t c = data[i];
        if (c < 0x80) {
            out[at++] = char(c);
            continue;
        }
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units && data[i + 1] >= 0xDC00 && data[i + 1] < 0xE000) {
            // For the pair D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (data[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;  // a lone surrogate, as Qt reads it
        }
        if (c < 0x800) {
            out[at++] = char(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            out[at++] = char(0xE0 | (c >> 12));
            out[at++] = char(0x80 | ((c >> 6) & 0x3F));
        } else {
            out[at++] = char(0xF0 | (c >> 18));
            out[at++] = char(0x80 | ((c >> 12) & 0x3F));
            out[at++] = char(0x80 | ((c >> 6) & 0x3F));
        }
        out[at++] = char(0x80 | (c & 0x3F));
    }
    return at;
}

void Column::appendVariant(const QVariant& v)
{
    // The contents of a byte array lie outside the QVariant, so their size is added up here for
    // bytes() and usedBytes().
    if (v.typeId() == QMetaType::QByteArray)
        variantBytes_ += std::size_t(v.toByteArray().size());
    variants_.push_back(v);
    ++size_;
}

void Column::reserve(std::size_t rows, std::size_t textBytes)
{
    switch (kind_) {
    case Kind::Variant:
        // Asked again for each further piece of one result: grown by
        // doubling, so that the values gathered are not copied each time.
        if (rows > variants_.capacity())
            variants_.reserve(std::max(rows, variants_.capacity() * 2));
        break;
    case Kind::Text:
    case Kind::Spelled:
        ends_.reserve(rows);
        text_.reserve(rows * textBytes);
        break;
    default:
        fixed_.reserve(rows * size_t(fixedSize(kind_)));
        break;
    }
}

void Column::finish()
{
    nulls_.shrink_to_fit();
    padded_.shrink_to_fit();
    fixed_.shrink_to_fit();
    text_.shrink_to_fit();
    ends_.shrink_to_fit();
    variants_.shrink_to_fit();
}

std::size_t Column::usedBytes() const
{
    return (nulls_.size() + padded_.size()) * sizeof(std::uint64_t) + fixed_.size() + text_.size() +
           ends_.size() * sizeof(std::uint32_t) + variants_.size() * sizeof(QVariant) + variantBytes_;
}

std::size_t Column::bytes() const
{
    return (nulls_.capacity() + padded_.capacity()) * sizeof(std::uint64_t) + fixed_.capacity() + text_.capacity() +
           ends_.capacity() * sizeof(std::uint32_t) + variants_.capacity() * sizeof(QVariant) + variantBytes_;
}

namespace {

// A value of the fixed-width store, which keeps no alignment.
template <class T>
T load(const unsigned char* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

}  // namespace

// Reads from the end of the row before to the row's own end; stripped blanks stay off, and a null
// gives an empty text.
QString Column::unpaddedText(std::size_t row) const
{
    const std::size_t start = row == 0 ? 0 : ends_[row - 1];
    return QString::fromUtf8(text_.data() + start, qsizetype(ends_[row] - start));
}

QVariant Column::value(std::size_t row) const
{
    // Variants hold their own nulls, so they need no look at the null bits.
    if (kind_ == Kind::Variant)
        return variants_[row];
    if (isNull(row))
        return {};
    const unsigned char* p = fixed_.data() + row * size_t(fixedSize(kind_));
    switch (kind_) {
    case Kind::Int:
        return load<int>(p);
    case Kind::UInt:
        return load<uint>(p);
    case Kind::LongLong:
        return load<qlonglong>(p);
    case Kind::ULongLong:
        return load<qulonglong>(p);
    case Kind::Double:
        return load<double>(p);
    case Kind::Date: {
        const auto d = load<DATE_STRUCT>(p);
        return QDate(d.year, d.month, d.day);
    }
    case Kind::Time: {
        const auto t = load<TIME_STRUCT>(p);
        return QTime(t.hour, t.minute, t.second);
    }
    case Kind::DateTime: {
        const auto t = load<TIMESTAMP_STRUCT>(p);
        // ODBC gives the fraction in nanoseconds and QTime takes milliseconds: 250000000 becomes
        // 250.
        return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second, int(t.fraction / 1000000)));
    }
    case Kind::Text: {
        QString s = unpaddedText(row);
        if (row < 64 * padded_.size() && (padded_[row / 64] >> (row % 64)) & 1)
            s.resize(qsizetype(paddedTo_), QLatin1Char(' '));
        return s;
    }
    case Kind::Spelled: {
        const std::size_t start = row == 0 ? 0 : ends_[row - 1];
        const char* text = text_.data() + start;
        const std::size_t bytes = ends_[row] - start;
        // Decided value by value, so one column may give numbers in some rows and text in others.
        if (QVariant number = spelledNumber(text, bytes); number.isValid())
            return number;
        return QString::fromUtf8(text, qsizetype(bytes));
    }
    case Kind::Variant:
        break;
    }
    return {};
}

// Reads the day straight from the store without making a QVariant; a null, or a column of another
// kind, gives an invalid QDate.
QDate Column::date(std::size_t row) const
{
    if ((kind_ != Kind::Date && kind_ != Kind::DateTime) || isNull(row))
        return {};
    const unsigned char* p = fixed_.data() + row * size_t(fixedSize(kind_));
    if (kind_ == Kind::Date) {
        const auto d = load<DATE_STRUCT>(p);
        return QDate(d.year, d.month, d.day);
    }
    const auto t = load<TIMESTAMP_STRUCT>(p);
    return QDate(t.year, t.month, t.day);
}

}  // namespace db::detail
