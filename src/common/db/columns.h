#pragma once

// How a recordset keeps its values: column by column, each value in the
// compact form the driver handed it over (a number in its four or eight
// bytes, a date in its ODBC structure, a text as UTF-8 back to back), so that
// a hundred thousand rows cost little more memory than their text. The
// QVariant a caller reads is made when it is read.

#include <QDate>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace db::detail {

enum class Kind : std::uint8_t {
    Variant,    // values given in memory (or binary data): kept as they came
    Int,        // int
    UInt,       // uint
    LongLong,   // qlonglong
    ULongLong,  // qulonglong
    Double,     // double
    Date,       // DATE_STRUCT
    Time,       // TIME_STRUCT
    DateTime,   // TIMESTAMP_STRUCT
    Text,       // QString, stored as UTF-8
    // A value of a column whose type the driver could not know (a computed
    // column on SQLite, where each value has a type of its own): kept as the
    // text the driver spells it, given back as the number it spells (int or
    // qlonglong when whole, double when it has a point) or else as a QString.
    // A date stays the text SQLite stores, as it comes from any expression.
    Spelled,
};

// Bytes one value of a fixed-size kind takes (0 for Text, Spelled and Variant).
int fixedSize(Kind kind);

// Whether values of the kind are kept as text.
inline bool keptAsText(Kind kind) { return kind == Kind::Text || kind == Kind::Spelled; }

// The number a text spells as SQLite writes a number: an integer in plain
// decimal digits (a minus at most, no leading zero), or a real with digits
// on both sides of its point, no trailing zero after the first, and an
// exponent of a sign and two digits or more (12.5, 12.0, 1.0e+20). Any other
// text (" 12", "0012", "12.50", "1e5") spells no number: an invalid QVariant.
QVariant spelledNumber(const char* text, std::size_t bytes);

// The storage of a PodBuffer: a block of `bytes` that holds `used` bytes,
// moved to hold `wanted` (0: let go). A large block is mapped pages of its
// own, which grow and shrink by remapping: never copied, never held twice,
// so that a result's memory is what it holds (the allocator would copy a
// block it keeps in its heap, and keep the old one a while).
void* resizeBlock(void* block, std::size_t bytes, std::size_t used, std::size_t wanted);

// A growing array of plain bytes or numbers (see resizeBlock).
template <typename T>
class PodBuffer {
public:
    PodBuffer() = default;
    ~PodBuffer() { resizeBlock(data_, capacity_ * sizeof(T), 0, 0); }
    PodBuffer(const PodBuffer&) = delete;
    PodBuffer& operator=(const PodBuffer&) = delete;
    PodBuffer(PodBuffer&& o) noexcept : data_(o.data_), size_(o.size_), capacity_(o.capacity_)
    {
        o.data_ = nullptr;
        o.size_ = o.capacity_ = 0;
    }
    PodBuffer& operator=(PodBuffer&& o) noexcept
    {
        std::swap(data_, o.data_);
        std::swap(size_, o.size_);
        std::swap(capacity_, o.capacity_);
        return *this;
    }

    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    T& back() { return data_[size_ - 1]; }
    const T& back() const { return data_[size_ - 1]; }

    // Makes room for `n` more and gives where they go; they count once written.
    T* grow(std::size_t n)
    {
        if (size_ + n > capacity_)
            reallocate(std::max(size_ + n, capacity_ < 64 ? 64 : capacity_ * 2));
        return data_ + size_;
    }
    void commit(std::size_t n) { size_ += n; }
    void push_back(const T& v)
    {
        *grow(1) = v;
        ++size_;
    }
    void append(const T* p, std::size_t n)
    {
        if (n == 0)
            return;
        std::memcpy(grow(n), p, n * sizeof(T));
        size_ += n;
    }
    void appendZeros(std::size_t n)
    {
        std::memset(grow(n), 0, n * sizeof(T));
        size_ += n;
    }
    void resize(std::size_t n)
    {
        if (n > size_)
            appendZeros(n - size_);
        size_ = n;
    }
    void reserve(std::size_t n)
    {
        if (n > capacity_)
            reallocate(n);
    }
    void shrink_to_fit()
    {
        if (capacity_ > size_)
            reallocate(size_);
    }

private:
    void reallocate(std::size_t capacity)
    {
        data_ = static_cast<T*>(resizeBlock(data_, capacity_ * sizeof(T), size_ * sizeof(T), capacity * sizeof(T)));
        capacity_ = capacity;
    }

    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

class Column {
public:
    explicit Column(Kind kind = Kind::Variant, int padWidth = 0) : kind_(kind), padWidth_(padWidth) {}

    Kind kind() const { return kind_; }
    int padWidth() const { return padWidth_; }
    std::size_t size() const { return size_; }

    void appendNull();
    // A value of a fixed-size kind, as the driver wrote it.
    void appendFixed(const void* data);
    // A text value in UTF-8.
    void appendUtf8(const char* data, std::size_t bytes);
    // A text value in UTF-16.
    void appendUtf16(const char16_t* data, std::size_t units);
    // A long text value that comes in parts: each part appended as it
    // comes (in UTF-8, or in UTF-16, where a pair of surrogates split between
    // two parts is joined), then the value ended, so that the value is never
    // held whole beside the column.
    void appendUtf8Part(const char* data, std::size_t bytes);
    void appendUtf16Part(const char16_t* data, std::size_t units);
    void endTextValue();
    // Forgets the parts of a text value not yet ended.
    void dropTextParts();
    void appendVariant(const QVariant& v);
    // A Spelled column whose values are texts after all: each is given back
    // as a QString, even one that spells a number.
    void readAsText()
    {
        if (kind_ == Kind::Spelled)
            kind_ = Kind::Text;
    }
    // Makes room for `rows` values (of `textBytes` bytes each, for a text)
    // at once, so that a long result is not moved as it grows.
    void reserve(std::size_t rows, std::size_t textBytes);
    // Gives back the room reserved for growth once every row is in.
    void finish();
    // Bytes the values take, not counting room kept for growth (binary
    // data by its own size).
    std::size_t usedBytes() const;

    bool isNull(std::size_t row) const { return row < 64 * nulls_.size() && (nulls_[row / 64] >> (row % 64)) & 1; }
    QVariant value(std::size_t row) const;
    // A Text value without the blanks that padded it to its char(n) width,
    // for a reader that trims them anyway (a long list read as texts).
    QString unpaddedText(std::size_t row) const;
    // The date of a date or timestamp value, as the driver wrote it; an
    // invalid date for a null or a value of another kind.
    QDate date(std::size_t row) const;
    // Bytes held for the values (not counting the object itself).
    std::size_t bytes() const;

private:
    static void setBit(std::vector<std::uint64_t>& bits, std::size_t row);
    void endText(std::size_t utf16Units);
    // UTF-16 units written as UTF-8 at `out`; the bytes written.
    static std::size_t toUtf8(const char16_t* data, std::size_t units, char* out);

    Kind kind_;
    // A char(n) column: a value of exactly n characters ending in blanks is
    // kept without them and given back padded to n again. n is the length of
    // the column's first value (a char(n) column's values all have it; a
    // column whose width the driver does not know, of a cursor's result, say,
    // is told as wider), whatever width `padWidth_` the driver said.
    int padWidth_;
    std::size_t paddedTo_ = 0;
    std::size_t size_ = 0;
    std::vector<std::uint64_t> nulls_;
    std::vector<std::uint64_t> padded_;
    PodBuffer<unsigned char> fixed_;
    PodBuffer<char> text_;
    PodBuffer<std::uint32_t> ends_;
    std::vector<QVariant> variants_;
    // The bytes of the binary values among variants_.
    std::size_t variantBytes_ = 0;
    // The text value being appended in parts: its UTF-16 units so far, and a
    // leading surrogate that waits for its pair.
    std::size_t partUnits_ = 0;
    char16_t pendingSurrogate_ = 0;
};

struct Table {
    QStringList names;
    std::vector<int> sqlTypes;
    std::vector<Column> columns;
    std::size_t rows = 0;
};

}  // namespace db::detail
