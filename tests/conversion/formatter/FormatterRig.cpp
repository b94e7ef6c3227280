/*
 * Supplies the fixtures of the formatter tests: pictures in 8-bit levels, packed rasters in each
 * storage layout, and the planes that formatters take. WritePicture turns a Picture into planes
 * and lets an output formatter fill a Raster, which Raster::Get can read back; ReadPicture runs an
 * input formatter over a raster, such as one filled by Raster::Put. Raster does its own packing
 * and addressing, so formatters are checked against separate arithmetic. The same format
 * description has to go to the raster and to the formatter.
 */
#include "tests/conversion/formatter/FormatterRig.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>

namespace conversion::rig {
namespace {

// Copies bytes because rows may lie at odd addresses: Raster starts its data one byte into the
// buffer, where a cast pointer could be misaligned.
template <typename T>
T Fetch(const uint8_t* row, int index) {
    T value;
    std::memcpy(&value, row + index * sizeof value, sizeof value);
    return value;
}

template <typename T>
void Place(uint8_t* row, int index, T value) {
    std::memcpy(row + index * sizeof value, &value, sizeof value);
}

FormatterFactory Factory(const Family& family, bool rgbCodec) {
    FormatterFactory factory;
    factory.SetUsePlain(family.plain);
    factory.SetRgbCodec(rgbCodec);
    return factory;
}

std::vector<Family> BothForms(std::initializer_list<Type> types, bool rgb) {
    std::vector<Family> families;
    for (const Type type : types)
        for (const bool plain : {false, true}) families.push_back({type, rgb, plain});
    return families;
}

// Where 0 lies, and how many codes there are to 1, in the float and 2.14 layouts.
double Zero(bool luma) { return luma ? 16 : 128; }
double Excursion(bool luma) { return luma ? 219 : 224; }

}  // namespace

FormatterInfo_t Family::Info(int width, int lines) const {
    // A base that tests change field by field. The pitches are left out here; WritePicture and
    // ReadPicture take them from the raster.
    return {.width = static_cast<uint16_t>(width),
            .lines = static_cast<uint16_t>(lines),
            .pictureStructure = Structure::InterleavedField1Top,
            .componentOrder = rgb ? Order::Bgra : Order::YCbYCr,
            .colorSpace = rgb ? DF_ColorSpace_t::Rgb : DF_ColorSpace_t::YCbCr709,
            .resolution = DF_Resolution_t::Full,
            .chromaFormat = Chroma::Chroma420,
            .sampleSize = SampleSize::Byte,
            .bitDepth = 8,
            .lumaMax = 255,
            .chromaMax = 255,
            .matrixIndex = 1};
}

std::unique_ptr<CDCTInputFormatter> Family::Input(const FormatterInfo_t& info, bool rgbCodec) const {
    auto formatter = Factory(*this, rgbCodec).CreateInputFormatter(type, info.colorSpace);
    EXPECT_EQ(formatter->SetInputFormatterInfo(info), kFormatOk);
    return formatter;
}

std::unique_ptr<CDCTOutputFormatter> Family::Output(const FormatterInfo_t& info, bool tenBits, bool rgbCodec) const {
    // The factory is asked for full size whatever info.resolution says; a reduced size reaches the
    // formatter through Init alone.
    auto formatter =
        Factory(*this, rgbCodec).CreateOutputFormatter(type, DF_Resolution_t::Full, tenBits, info.colorSpace);
    EXPECT_EQ(formatter->Init(info), kFormatOk);
    return formatter;
}

std::ostream& operator<<(std::ostream& out, const Family& family) {
    return out << (family.plain ? "plain " : "vector ") << (family.rgb ? "RGB" : "YCbCr") << " type "
               << CodeOf(family.type);
}

std::ostream& operator<<(std::ostream& out, Planes planes) {
    return out << (planes == Planes::Bytes ? "bytes" : planes == Planes::Words ? "words" : "interleaved chroma");
}

std::vector<Family> YuvFamilies() {
    return BothForms({Type::Byte, Type::Word10_6, Type::Fixed2_14, Type::Split2_8, Type::Float, Type::V210}, false);
}

std::vector<Family> AllFamilies() {
    std::vector<Family> families = YuvFamilies();
    for (const Family& family : BothForms({Type::Byte, Type::Word10_6, Type::Fixed2_14, Type::Word16}, true))
        families.push_back(family);
    return families;
}

Plane::Plane(int columns, int lines, const std::function<double(int, int)>& sample) : width(columns), rows(lines) {
    for (int row = 0; row < rows; ++row)
        for (int x = 0; x < width; ++x) samples.push_back(sample(x, row));
}

Picture Pattern(const Family& family, int width, int lines, int chromaRows) {
    // Multiples of 4, so that every mean of two is whole.
    const auto pattern = [](int seed) {
        // The remainder is at most 52, so levels run from 20 to 228 and fit a byte. For seed 0, x
        // = 5 and row = 2 it is (35 + 22 + 3) % 53 = 7, which gives 48. The other seeds keep the
        // three planes apart.
        return [=](int x, int row) { return 20 + (seed + 7 * x + 11 * row + x * row / 3 + x / 16) % 53 * 4; };
    };
    if (family.rgb) {
        // RGB pictures are grey with neutral chroma, because Put stores y in all four channels and
        // Get reports 128 for chroma.
        Picture grey = Flat(width, lines, chromaRows, 0, 128, 128);
        grey.y = {width, lines, pattern(0)};
        return grey;
    }
    return {{width, lines, pattern(0)}, {width / 2, chromaRows, pattern(17)}, {width / 2, chromaRows, pattern(34)}};
}

Picture Flat(int width, int lines, int chromaRows, double y, double cb, double cr) {
    const auto flat = [](double value) { return [=](int, int) { return value; }; };
    return {{width, lines, flat(y)}, {width / 2, chromaRows, flat(cb)}, {width / 2, chromaRows, flat(cr)}};
}

testing::AssertionResult Near(const Picture& actual, const Picture& expected, double tolerance) {
    for (const auto& [name, plane] : {std::pair{"Y", &Picture::y}, {"Cb", &Picture::cb}, {"Cr", &Picture::cr}}) {
        const Plane& is = actual.*plane;
        const Plane& should = expected.*plane;
        if (is.width != should.width || is.rows != should.rows)
            return testing::AssertionFailure() << name << " has another size";
        // The test is a negated <=, so a NaN read from a float raster counts as a difference.
        for (size_t i = 0; i < is.samples.size(); ++i)
            if (!(std::abs(is.samples[i] - should.samples[i]) <= tolerance))
                return testing::AssertionFailure() << name << " at " << i % is.width << ", " << i / is.width << " is "
                                                   << is.samples[i] << " instead of " << should.samples[i];
    }
    return testing::AssertionSuccess();
}

Raster::Raster(const Family& family, const FormatterInfo_t& info, int padding, uint8_t fill)
    : family_(family), info_(info), fill_(fill) {
    // V210 lines take 128 bytes for each begun group of 48 pixels, so 50 pixels need 256. Split2_8
    // multiplies the padding by 4 to keep the low-bits pitch whole: 32 pixels with padding 3 give
    // 76 bytes, and 19 for the low bits.
    const bool v210 = family.type == Type::V210;
    // The plane of low bits has a quarter of the pitch.
    pitch_ = (v210 ? (info.width + 47) / 48 * 128 : LineBytes()) + padding * (family.type == Type::Split2_8 ? 4 : 1);
    // With fields stored apart, either of the last two lines may lie furthest out, so both are
    // measured. Except in V210, the buffer ends with the pixels of that line and has no padding
    // after it.
    const size_t lastLine = std::max(LineOffset(info.lines - 1), LineOffset(std::max(info.lines - 2, 0)));
    bytes_.assign(1 + lastLine + (v210 ? pitch_ : LineBytes()), fill);
}

bool Raster::StoresFieldsApart() const { return (CodeOf(info_.pictureStructure) & (4 | 8 | 128 | 256)) != 0; }

size_t Raster::AreaOffset(int line) const {
    // These two bits mark the structures whose odd lines come first; the even lines then form the
    // second area.
    const bool oddLinesFirst = (CodeOf(info_.pictureStructure) & (8 | 256)) != 0;
    if (!StoresFieldsApart() || line % 2 == oddLinesFirst) return 0;
    // The second area follows lines / 2 rows of the first. With 16 lines, a pitch of 64 and no
    // fieldOffset it starts at byte 512, or at 640 in Split2_8, where each row has 16 more bytes
    // of low bits.
    return info_.lines / 2 * (pitch_ + (family_.type == Type::Split2_8 ? pitch_ / 4 : 0)) + info_.fieldOffset;
}

size_t Raster::LineOffset(int line) const {
    const int areas = StoresFieldsApart() ? 2 : 1;
    const size_t lowBits = family_.type == Type::Split2_8 ? info_.lines / areas * pitch_ / 4 : 0;
    return AreaOffset(line) + lowBits + line / areas * pitch_;
}

size_t Raster::LowBitsOffset(int line) const {
    return AreaOffset(line) + line / (StoresFieldsApart() ? 2 : 1) * pitch_ / 4;
}

int Raster::LineBytes() const {
    const int samples = info_.width * (family_.rgb ? 4 : 2);
    switch (family_.type) {
        case Type::Byte:
        case Type::Split2_8: return samples;
        case Type::Float: return 4 * samples;
        case Type::V210: return (samples + 2) / 3 * 4;
        default: return 2 * samples;
    }
}

int Raster::LumaIndex(int x) const {
    // The comparison adds 1 where luma takes the odd positions. Chroma is the other half of each
    // pair, which callers reach with ^ 1: for x = 3 luma and chroma are at 7 and 6 here, at 6 and
    // 7 in the other orders.
    return 2 * x + (family_.type == Type::V210 || info_.componentOrder == Order::CbYCrY);
}

void Raster::PutSample(int line, int index, double code, bool luma) {
    uint8_t* row = Line(line);
    const auto tenBits = static_cast<uint32_t>(code * 4);
    const double unit = family_.rgb ? code / 256 : (code - Zero(luma)) / Excursion(luma);
    switch (family_.type) {
        case Type::Word10_6: return Place(row, index, static_cast<uint16_t>(code * 256));
        case Type::Word16: return Place(row, index, static_cast<uint16_t>(code * 257));
        // Rounding up keeps the stored value from standing for less than the level: in YCbCr, luma
        // 17 gives 74.8, is stored as 75 and reads back just above 17.
        case Type::Fixed2_14: return Place(row, index, static_cast<int16_t>(std::ceil(unit * 16384)));
        case Type::Float: return Place(row, index, static_cast<float>(unit));
        case Type::V210: {
            // Sample 4 sits in word 1 from bit 10. Its ten bits are cleared first, because the
            // word still holds the fill or an earlier sample, and its neighbours have to survive.
            const int bit = index % 3 * 10;
            return Place(row, index / 3, (Fetch<uint32_t>(row, index / 3) & ~(1023U << bit)) | tenBits << bit);
        }
        case Type::Split2_8: {
            uint8_t& low = LowBits(line)[index / 4];
            // Level 100.75 is 403 in ten bits: the remainder 3 goes into the low plane, four
            // samples to a byte, and the fall-through stores 100 in the high plane.
            low = static_cast<uint8_t>((low & ~(3U << index % 4 * 2)) | tenBits % 4 << index % 4 * 2);
            [[fallthrough]];
        }
        default: row[index] = static_cast<uint8_t>(code);
    }
}

double Raster::GetSample(int line, int index, bool luma) const {
    const uint8_t* row = bytes_.data() + 1 + LineOffset(line);
    switch (family_.type) {
        case Type::Word10_6: return Fetch<uint16_t>(row, index) / 256.0;
        case Type::Word16: return Fetch<uint16_t>(row, index) / 257.0;
        case Type::Fixed2_14: return Zero(luma) + Excursion(luma) * Fetch<int16_t>(row, index) / 16384;
        case Type::Float: return Zero(luma) + Excursion(luma) * Fetch<float>(row, index);
        case Type::V210: return (Fetch<uint32_t>(row, index / 3) >> index % 3 * 10 & 1023) / 4.0;
        case Type::Split2_8:
            return row[index] + (bytes_[1 + LowBitsOffset(line) + index / 4] >> index % 4 * 2 & 3) / 4.0;
        default: return row[index];
    }
}

void Raster::Put(const Picture& picture) {
    for (int line = 0; line < info_.lines; ++line) {
        for (int x = 0; x < info_.width; ++x) {
            if (family_.rgb) {
                for (int channel = 0; channel < 4; ++channel)
                    PutSample(line, 4 * x + channel, picture.y.At(x, line), true);
                continue;
            }
            PutSample(line, LumaIndex(x), picture.y.At(x, line), true);
            // Even pixels carry Cb and odd ones Cr, both from the row of the line itself, so the
            // picture needs as many chroma rows as lines.
            PutSample(line, LumaIndex(x) ^ 1, (x % 2 == 0 ? picture.cb : picture.cr).At(x / 2, line), false);
        }
    }
}

Picture Raster::Get() const {
    // Sample 1 of an RGB pixel is a colour in either order.
    const auto luma = [&](int x, int line) { return GetSample(line, family_.rgb ? 4 * x + 1 : LumaIndex(x), true); };
    const auto chroma = [&](int second) {
        return [=, this](int x, int line) {
            return family_.rgb ? 128 : GetSample(line, LumaIndex(2 * x + second) ^ 1, false);
        };
    };
    return {{info_.width, info_.lines, luma},
            {info_.width / 2, info_.lines, chroma(0)},
            {info_.width / 2, info_.lines, chroma(1)}};
}

// Needs a twin that received the same picture over a different fill. A byte that was written
// agrees in both, while one that was missed still shows the two fills. Bytes outside the picture
// must keep their fill in both, though V210 padding may also be zero.
testing::AssertionResult Raster::HoldsOnlyThePictureOf(const Raster& twin) const {
    enum Use : uint8_t { Foreign, Padding, Pixels };
    std::vector<Use> uses(bytes_.size(), Foreign);
    for (int line = 0; line < info_.lines; ++line) {
        // The whole pitch is marked as padding first and the pixels then overwrite their part, so
        // this has to stay ahead of the last fill.
        if (family_.type == Type::V210) std::fill_n(&uses[1 + LineOffset(line)], pitch_, Padding);
        if (family_.type == Type::Split2_8) std::fill_n(&uses[1 + LowBitsOffset(line)], info_.width / 2, Pixels);
        std::fill_n(&uses[1 + LineOffset(line)], LineBytes(), Pixels);
    }
    for (size_t i = 0; i < bytes_.size(); ++i) {
        const bool untouched = bytes_[i] == fill_ && twin.bytes_[i] == twin.fill_;
        const bool right =
            uses[i] == Pixels ? bytes_[i] == twin.bytes_[i] : untouched || (uses[i] == Padding && bytes_[i] == 0);
        if (!right)
            return testing::AssertionFailure()
                   << "byte " << i - 1 << (uses[i] == Pixels ? " was not written" : " was written");
    }
    return testing::AssertionSuccess();
}

namespace {

size_t PageSize() {
#ifdef _WIN32
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    return system.dwPageSize;
#else
    return static_cast<size_t>(sysconf(_SC_PAGESIZE));
#endif
}

// Whole pages that may be read and written, or null.
uint8_t* MapPages(size_t size) {
#ifdef _WIN32
    return static_cast<uint8_t*>(VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
#else
    void* mapping = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return mapping == MAP_FAILED ? nullptr : static_cast<uint8_t*>(mapping);
#endif
}

void UnmapPages(uint8_t* mapping, size_t size) {
#ifdef _WIN32
    (void)size;
    VirtualFree(mapping, 0, MEM_RELEASE);
#else
    munmap(mapping, size);
#endif
}

bool ForbidPage(uint8_t* page, size_t size) {
#ifdef _WIN32
    DWORD previous;
    return VirtualProtect(page, size, PAGE_NOACCESS, &previous);
#else
    return mprotect(page, size, PROT_NONE) == 0;
#endif
}

}  // namespace

GuardedCopy::GuardedCopy(const std::vector<uint8_t>& bytes, Side guarded) {
    const size_t page = PageSize();
    // Empty data still gets one page. With pages of 4096, 5000 bytes take two data pages and a
    // guard page; data guarded at its end starts at 3192, so that its last byte touches the guard,
    // and data guarded in front starts right behind it.
    const size_t dataPages = std::max<size_t>((bytes.size() + page - 1) / page, 1);
    size_ = (dataPages + 1) * page;
    mapping_ = MapPages(size_);
    if (!mapping_) throw std::bad_alloc();
    uint8_t* const guard = guarded == Side::Before ? mapping_ : mapping_ + dataPages * page;
    data_ = guarded == Side::Before ? mapping_ + page : guard - bytes.size();
    std::copy(bytes.begin(), bytes.end(), data_);
    // The bytes have to be copied before this. A constructor that throws gets no destructor call,
    // so the mapping is released here.
    if (!ForbidPage(guard, page)) {
        UnmapPages(mapping_, size_);
        throw std::runtime_error("a guard page could not be set");
    }
}

GuardedCopy::~GuardedCopy() { UnmapPages(mapping_, size_); }

PlaneSet::PlaneSet(const Picture& picture, Planes kind) : kind_(kind), width_(picture.y.width) {
    const auto store = [kind](const Plane& plane) {
        std::vector<uint8_t> bytes(plane.samples.size() * (kind == Planes::Words ? 2 : 1));
        for (size_t i = 0; i < plane.samples.size(); ++i) {
            if (kind == Planes::Words)
                Place(bytes.data(), static_cast<int>(i), static_cast<uint16_t>(plane.samples[i] * 4));
            else
                bytes[i] = static_cast<uint8_t>(plane.samples[i]);
        }
        return bytes;
    };
    const auto interleaved = [&](int x, int row) { return (x % 2 == 0 ? picture.cb : picture.cr).At(x / 2, row); };
    y_ = store(picture.y);
    // Cb sits at even positions and Cr at odd ones. cr_ is filled for this kind too, but Hand
    // passes just y_ and cb_.
    cb_ = store(kind == Planes::InterleavedChroma ? Plane(width_, picture.cb.rows, interleaved) : picture.cb);
    cr_ = store(picture.cr);
}

FormatResult PlaneSet::Write(CDCTOutputFormatter& formatter, int lumaRow, int chromaRow, uint8_t* destination,
                             int lineCount, const LineFormatRecord& record) const {
    const int rowBytes = width_ * (kind_ == Planes::Words ? 2 : 1);
    // A row of separate Cb or Cr is half as long as a luma row, while an interleaved row has the
    // full length.
    const int chroma = chromaRow * rowBytes / (kind_ == Planes::InterleavedChroma ? 1 : 2);
    return Hand(formatter, y_.data() + lumaRow * rowBytes, cb_.data() + chroma, cr_.data() + chroma, destination,
                lineCount, record);
}

FormatResult PlaneSet::WriteGuarded(CDCTOutputFormatter& formatter, GuardedCopy::Side guarded, uint8_t* destination,
                                    int lineCount, const LineFormatRecord& record) const {
    // Each plane gets its own mapping, which lasts until Hand returns, so a read across the
    // guarded side faults during the call. Reading starts at row 0 of each plane.
    const GuardedCopy y(y_, guarded), cb(cb_, guarded), cr(cr_, guarded);
    return Hand(formatter, y.Data(), cb.Data(), cr.Data(), destination, lineCount, record);
}

FormatResult PlaneSet::Hand(CDCTOutputFormatter& formatter, const uint8_t* y, const uint8_t* cb, const uint8_t* cr,
                            uint8_t* destination, int lineCount, const LineFormatRecord& record) const {
    if (kind_ == Planes::InterleavedChroma) return formatter.FormatLines420(y, cb, destination, lineCount, record);
    return formatter.FormatLines(y, cb, cr, destination, 0, lineCount, record);
}

// The pointers lead into this PlaneSet, which has to outlive the result. The chroma offset is half
// a row, as separate Cb and Cr planes need.
FieldLines PlaneSet::Field(int field, uint8_t* destination, const LineFormatRecord& record) const {
    const int rowBytes = width_ * (kind_ == Planes::Words ? 2 : 1);
    const int chroma = field * rowBytes / 2;
    return {y_.data() + field * rowBytes, cb_.data() + chroma, cr_.data() + chroma, destination, record};
}

void WritePicture(const Family& family, FormatterInfo_t info, const Picture& picture, Planes kind, Raster& raster,
                  bool progressiveChroma) {
    info.linePitch2 = raster.Pitch();
    const auto formatter = family.Output(info, kind == Planes::Words);
    const PlaneSet planes(picture, kind);
    LineFormatRecord record{.progressiveChroma = progressiveChroma, .firstStrip = true, .lastStrip = true};
    // The plain 16-bit and 10_6 RGB classes share the 8-bit path of their vector twins.
    const bool plainLines =
        family.plain && !(family.rgb && (family.type == Type::Word16 || family.type == Type::Word10_6));
    // 4:2:2 words, and 4:2:2 bytes for the plain classes with their own line path, are written by
    // one call for the whole picture; everything else goes field by field.
    if (info.chromaFormat == Chroma::Chroma422 && (kind == Planes::Words || (kind == Planes::Bytes && plainLines))) {
        const int first = info.lines > 1 && raster.Line(1) < raster.Line(0) ? 1 : 0;
        record.lowBits = raster.LowBits(first);
        EXPECT_EQ(planes.Write(*formatter, 0, 0, raster.Line(first), info.lines, record), kFormatOk);
    } else {
        // A step of 2 fits fields whose lines alternate in memory. With fields stored apart, the
        // lines of one field follow each other and the step is 1.
        record.rasterLineStep = raster.Line(1) - raster.Line(0) == raster.Pitch() ? 2 : 1;
        for (int field = 0; field < 2; ++field) {
            record.secondField = field == 1;
            record.lowBits = raster.LowBits(field);
            EXPECT_EQ(planes.Write(*formatter, field, field, raster.Line(field), info.lines / 2, record), kFormatOk);
        }
    }
    EXPECT_TRUE(planes == PlaneSet(picture, kind)) << "the planes were changed";
}

Picture ReadPicture(const Family& family, FormatterInfo_t info, Raster& raster) {
    info.linePitch = raster.Pitch();
    const int rows = info.halfHeightPlanes ? info.lines / 2 : info.lines;
    const int chromaRows = info.chromaFormat == Chroma::Chroma422 ? rows : rows / 2;
    const bool words = info.sampleSize == SampleSize::Word;
    // Holds luma, then Cb, then Cr without gaps: 32 x 16 pixels in 4:2:0 bytes need 32 * (16 + 8)
    // = 768 bytes.
    std::vector<uint8_t> planes(info.width * (rows + chromaRows) * (words ? 2 : 1));
    InputPictureInfo_t call;
    call.unsignedSamples = true;
    if (!info.frameLayout) call.planes = {raster.LowBits(0), raster.Line(0)};

    const std::vector<uint8_t> before = raster.Bytes();
    EXPECT_EQ(family.Input(info)->FormatLines(raster.Start(), planes.data(), 0, info.lines, call), kFormatOk);
    EXPECT_TRUE(raster.Bytes() == before) << "the raster was changed";

    const auto plane = [&](int start, int width, int count) {
        return Plane(width, count, [&](int x, int row) {
            // Ten-bit words are divided by 4 to bring them back to 8-bit levels, so that Near can
            // compare them with the picture that was stored.
            const int i = start + row * width + x;
            return words ? Fetch<int16_t>(planes.data(), i) / (info.bitDepth == 10 ? 4.0 : 1.0) : planes[i];
        });
    };
    const int lumaSize = info.width * rows;
    return {plane(0, info.width, rows), plane(lumaSize, info.width / 2, chromaRows),
            plane(lumaSize + info.width / 2 * chromaRows, info.width / 2, chromaRows)};
}

}  // namespace conversion::rig
