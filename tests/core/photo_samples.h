#pragma once

// Minimal photo and video files built byte by byte: just the structure a
// date reader walks (and a little of what it must walk past), so each test
// row shows what is in the file.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavorin::samples {

using Bytes = std::vector<std::uint8_t>;

class Writer {
 public:
  explicit Writer(bool little = false) : little_(little) {}
  Bytes& Data() { return bytes_; }
  std::size_t Size() const { return bytes_.size(); }
  void U8(std::uint8_t v) { bytes_.push_back(v); }
  void U16(std::uint16_t v) { Number(v, 2); }
  void U32(std::uint32_t v) { Number(v, 4); }
  void U64(std::uint64_t v) { Number(v, 8); }
  void Text(std::string_view text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }
  void Append(const Bytes& more) { bytes_.insert(bytes_.end(), more.begin(), more.end()); }
  void Fill(std::size_t n, std::uint8_t v) { bytes_.insert(bytes_.end(), n, v); }
  void PatchU32(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      bytes_[at + static_cast<std::size_t>(i)] =
          static_cast<std::uint8_t>(v >> (little_ ? 8 * i : 8 * (3 - i)));
  }

 private:
  void Number(std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i)
      bytes_.push_back(static_cast<std::uint8_t>(v >> (little_ ? 8 * i : 8 * (n - 1 - i))));
  }
  bool little_;
  Bytes bytes_;
};

// One directory entry: its value is laid out after the directory when it
// does not fit in four bytes, unless `fixedOffset` says where it is.
struct Entry {
  std::uint16_t tag, type;
  std::uint32_t count;
  Bytes value;
  std::optional<std::uint32_t> fixedOffset;
};

inline Entry Ascii(std::uint16_t tag, std::string_view text) {
  Bytes value(text.begin(), text.end());
  value.push_back(0);
  return {tag, 2, static_cast<std::uint32_t>(value.size()), value, std::nullopt};
}

inline std::size_t DirectorySize(const std::vector<Entry>& entries) {
  std::size_t size = 2 + 12 * entries.size() + 4;
  for (const Entry& e : entries)
    if (!e.fixedOffset && e.value.size() > 4) size += e.value.size();
  return size;
}

// Writes a directory at the writer's end; offsets count from `base`.
inline void WriteDirectory(Writer& w, const std::vector<Entry>& entries, std::size_t base) {
  std::size_t data = w.Size() - base + 2 + 12 * entries.size() + 4;
  w.U16(static_cast<std::uint16_t>(entries.size()));
  for (const Entry& e : entries) {
    w.U16(e.tag);
    w.U16(e.type);
    w.U32(e.count);
    if (e.fixedOffset) {
      w.U32(*e.fixedOffset);
    } else if (e.value.size() <= 4) {
      Bytes padded = e.value;
      padded.resize(4);
      w.Append(padded);
    } else {
      w.U32(static_cast<std::uint32_t>(data));
      data += e.value.size();
    }
  }
  w.U32(0);  // no next directory
  for (const Entry& e : entries)
    if (!e.fixedOffset && e.value.size() > 4) w.Append(e.value);
}

struct TiffLayout {
  bool little = false;
  std::string date = "2026:07:12 18:15:03";  // empty: no DateTimeOriginal
  std::string subSeconds;                    // empty: no SubSecTimeOriginal
  // Raw formats that keep the date in the first directory, with no Exif one.
  bool dateInFirstDirectory = false;
  std::optional<std::uint32_t> makerNoteOffset;  // a maker note entry pointing there
  std::optional<std::uint32_t> exifDirectoryOffset;
  std::string magic;  // two bytes other than TIFF's 42, as Olympus writes
};

// A TIFF structure with the date in its Exif directory, and a different
// date (DateTime, the time of the last edit) in the first one.
inline Bytes MakeTiff(const TiffLayout& layout) {
  Writer w(layout.little);
  w.Text(layout.little ? "II" : "MM");
  if (layout.magic.empty()) {
    w.U16(42);
  } else {
    w.Text(layout.magic);
  }
  w.U32(8);
  std::vector<Entry> exif;
  if (layout.makerNoteOffset) exif.push_back({0x927C, 7, 100, {}, layout.makerNoteOffset});
  if (!layout.date.empty()) exif.push_back(Ascii(0x9003, layout.date));
  if (!layout.subSeconds.empty()) exif.push_back(Ascii(0x9291, layout.subSeconds));
  std::vector<Entry> first = {Ascii(0x010F, "Camera maker"), Ascii(0x0132, "2030:01:01 00:00:00")};
  if (layout.dateInFirstDirectory) {
    first.insert(first.end(), exif.begin(), exif.end());
    WriteDirectory(w, first, 0);
    return w.Data();
  }
  Writer pointer(layout.little);
  first.push_back({0x8769, 4, 1, {}, std::nullopt});
  const auto exifAt = static_cast<std::uint32_t>(8 + DirectorySize(first));
  pointer.U32(layout.exifDirectoryOffset.value_or(exifAt));
  first.back().value = pointer.Data();
  WriteDirectory(w, first, 0);
  WriteDirectory(w, exif, 0);
  return w.Data();
}

inline void Segment(Writer& w, std::uint8_t marker, const Bytes& body) {
  w.U8(0xFF);
  w.U8(marker);
  w.U16(static_cast<std::uint16_t>(body.size() + 2));
  w.Append(body);
}

// SOI, JFIF, [a large ICC profile], Exif, a quantisation table, the image
// data and EOI.
inline Bytes MakeJpeg(const std::optional<Bytes>& tiff, std::size_t iccBytes = 0) {
  Writer w;
  w.U8(0xFF);
  w.U8(0xD8);
  Writer jfif;
  jfif.Text(std::string_view("JFIF\0\1\1\0\0\1\0\1\0\0", 14));
  Segment(w, 0xE0, jfif.Data());
  if (iccBytes > 0) {
    Writer icc;
    icc.Text(std::string_view("ICC_PROFILE\0\1\1", 14));
    icc.Fill(iccBytes, 0x11);
    Segment(w, 0xE2, icc.Data());
  }
  if (tiff) {
    Writer exif;
    exif.Text(std::string_view("Exif\0\0", 6));
    exif.Append(*tiff);
    Segment(w, 0xE1, exif.Data());
  }
  Segment(w, 0xDB, Bytes(65, 1));
  Segment(w, 0xDA, Bytes(10, 0));
  w.Fill(64, 0x55);
  w.U8(0xFF);
  w.U8(0xD9);
  return w.Data();
}

// Chunk CRCs are left zero: nothing here checks them.
inline void PngChunk(Writer& w, std::string_view type, const Bytes& data) {
  w.U32(static_cast<std::uint32_t>(data.size()));
  w.Text(type);
  w.Append(data);
  w.U32(0);
}

inline Bytes MakePng(const Bytes& exif, bool exifBeforeImage = true) {
  Writer w;
  w.Text("\x89PNG\r\n\x1a\n");
  PngChunk(w, "IHDR", Bytes(13, 1));
  if (exifBeforeImage) PngChunk(w, "eXIf", exif);
  PngChunk(w, "IDAT", Bytes(40, 7));
  if (!exifBeforeImage) PngChunk(w, "eXIf", exif);
  PngChunk(w, "IEND", {});
  return w.Data();
}

inline void RiffChunk(Writer& w, std::string_view type, const Bytes& data) {
  w.Text(type);
  w.U32(static_cast<std::uint32_t>(data.size()));
  w.Append(data);
  if (data.size() % 2 == 1) w.U8(0);
}

// The image chunk has an odd length, so the Exif chunk after it sits past a
// pad byte.
inline Bytes MakeWebp(const Bytes& exif) {
  Writer w(true);
  w.Text("RIFF");
  w.U32(0);
  w.Text("WEBP");
  RiffChunk(w, "VP8X", Bytes(10, 0));
  RiffChunk(w, "VP8L", Bytes(33, 9));
  RiffChunk(w, "EXIF", exif);
  w.PatchU32(4, static_cast<std::uint32_t>(w.Size() - 8));
  return w.Data();
}

// A box: 32-bit size, type, body; with `large`, the 64-bit size form.
inline Bytes MakeBox(std::string_view type, const Bytes& body, bool large = false) {
  Writer w;
  if (large) {
    w.U32(1);
    w.Text(type);
    w.U64(16 + body.size());
  } else {
    w.U32(static_cast<std::uint32_t>(8 + body.size()));
    w.Text(type);
  }
  w.Append(body);
  return w.Data();
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

inline Bytes FullBoxHeader(std::uint8_t version) { return {version, 0, 0, 0}; }

inline Bytes MakeFtyp(std::string_view brand) {
  Writer w;
  w.Text(brand);
  w.U32(0);
  w.Text(brand);
  w.Text("mif1");
  return MakeBox("ftyp", w.Data());
}

struct HeifSpec {
  std::string brand = "heic";
  int tiles = 48;  // a phone's grid of tiles, each an item before the Exif one
  std::size_t tileBytes = 100;
  bool exifInIdat = false;
};

// A phone's HEIC: ftyp, meta (hdlr, pitm, iinf with a grid, its tiles and
// the Exif item, iloc version 1, iref), then mdat with the tiles and Exif.
inline Bytes MakeHeif(const Bytes& tiff, const HeifSpec& layout = {}) {
  const std::uint16_t exifId = static_cast<std::uint16_t>(layout.tiles + 2);
  Bytes exifItem;
  {
    Writer w;
    w.U32(6);  // the TIFF header follows "Exif\0\0"
    w.Text(std::string_view("Exif\0\0", 6));
    w.Append(tiff);
    exifItem = w.Data();
  }
  Writer infos;
  infos.Append(FullBoxHeader(0));
  infos.U16(static_cast<std::uint16_t>(layout.tiles + 2));
  for (std::uint16_t id = 1; id <= exifId; ++id) {
    Writer infe;
    infe.Append(FullBoxHeader(2));
    infe.U16(id);
    infe.U16(0);
    infe.Text(id == 1 ? "grid" : id == exifId ? "Exif" : "hvc1");
    infe.U8(0);  // empty name
    infos.Append(MakeBox("infe", infe.Data()));
  }
  const std::size_t tileBytes = layout.tileBytes;
  // iloc is laid out twice: first to learn the size of meta.
  auto makeIloc = [&](std::uint32_t mdatData) {
    Writer w;
    w.Append(FullBoxHeader(1));
    w.U8(0x44);  // offsets and lengths of 4 bytes
    w.U8(0x00);  // no base offset, no index
    w.U16(static_cast<std::uint16_t>(layout.tiles + 1));
    for (std::uint16_t id = 2; id <= exifId; ++id) {
      const bool exif = id == exifId;
      w.U16(id);
      w.U16(exif && layout.exifInIdat ? 1 : 0);  // construction method
      w.U16(0);
      w.U16(1);
      if (exif && layout.exifInIdat) {
        w.U32(0);
      } else {
        w.U32(static_cast<std::uint32_t>(mdatData + (id - 2) * tileBytes));
      }
      w.U32(static_cast<std::uint32_t>(exif ? exifItem.size() : tileBytes));
    }
    return MakeBox("iloc", w.Data());
  };
  auto makeMeta = [&](std::uint32_t mdatData) {
    Writer hdlr;
    hdlr.Append(FullBoxHeader(0));
    hdlr.U32(0);
    hdlr.Text("pict");
    hdlr.Fill(13, 0);
    Writer pitm;
    pitm.Append(FullBoxHeader(0));
    pitm.U16(1);
    Writer iref;
    iref.Append(FullBoxHeader(0));
    Writer cdsc;
    cdsc.U16(exifId);
    cdsc.U16(1);
    cdsc.U16(1);
    iref.Append(MakeBox("cdsc", cdsc.Data()));
    Bytes body =
        Concat({FullBoxHeader(0), MakeBox("hdlr", hdlr.Data()), MakeBox("pitm", pitm.Data()),
                MakeBox("iinf", infos.Data()), makeIloc(mdatData), MakeBox("iref", iref.Data())});
    if (layout.exifInIdat) body = Concat({body, MakeBox("idat", exifItem)});
    return MakeBox("meta", body);
  };
  const Bytes ftyp = MakeFtyp(layout.brand);
  const std::size_t metaSize = makeMeta(0).size();
  const auto mdatData = static_cast<std::uint32_t>(ftyp.size() + metaSize + 8);
  Writer mdat;
  for (int t = 0; t < layout.tiles; ++t) mdat.Fill(tileBytes, static_cast<std::uint8_t>(t));
  if (!layout.exifInIdat) mdat.Append(exifItem);
  return Concat({ftyp, makeMeta(mdatData), MakeBox("mdat", mdat.Data())});
}

inline Bytes MakeMovieHeader(int version, std::uint64_t created) {
  Writer w;
  w.Append(FullBoxHeader(static_cast<std::uint8_t>(version)));
  if (version == 1) {
    w.U64(created);
    w.U64(created);
    w.U32(600);
    w.U64(6000);
  } else {
    w.U32(static_cast<std::uint32_t>(created));
    w.U32(static_cast<std::uint32_t>(created));
    w.U32(600);
    w.U32(6000);
  }
  w.Fill(80, 0);  // rate, volume, matrix, next track
  return MakeBox("mvhd", w.Data());
}

// Canon's CR3: ftyp "crx ", moov holding Canon's uuid box (CNCV, CMT1 with
// the first directory, CMT2 with the Exif directory) and then mvhd.
inline Bytes MakeCr3(const Bytes& cmt1, const Bytes& cmt2, std::uint64_t movieCreated = 0) {
  Writer uuid;
  const std::uint8_t id[16] = {0x85, 0xc0, 0xb6, 0x87, 0x82, 0x0f, 0x11, 0xe0,
                               0x81, 0x11, 0xf4, 0xce, 0x46, 0x2b, 0x6a, 0x48};
  uuid.Append(Bytes(id, id + 16));
  uuid.Append(MakeBox("CNCV", Bytes(30, '1')));
  uuid.Append(MakeBox("CMT1", cmt1));
  uuid.Append(MakeBox("CMT2", cmt2));
  const Bytes moov =
      MakeBox("moov", Concat({MakeBox("uuid", uuid.Data()), MakeMovieHeader(0, movieCreated)}));
  return Concat({MakeFtyp("crx "), moov, MakeBox("mdat", Bytes(200, 3))});
}

struct MovieSpec {
  std::string brand = "isom";  // empty: no ftyp, as old QuickTime movies
  int version = 0;
  std::uint64_t created = 0;  // seconds since 1904-01-01 UTC
  bool moovFirst = false;     // most phones write it after the media data
  bool largeMdat = false;     // the media data box with a 64-bit size
};

inline Bytes MakeMovie(const MovieSpec& layout) {
  const Bytes ftyp = layout.brand.empty() ? Bytes{} : MakeFtyp(layout.brand);
  const Bytes moov = MakeBox("moov", MakeMovieHeader(layout.version, layout.created));
  const Bytes mdat = MakeBox("mdat", Bytes(300, 5), layout.largeMdat);
  const Bytes wide = MakeBox("wide", {});
  return layout.moovFirst ? Concat({ftyp, moov, wide, mdat}) : Concat({ftyp, wide, mdat, moov});
}

// One file of each kind, for seeding the fuzz target and for trying other
// readers on the same bytes.
inline std::vector<std::pair<std::string, Bytes>> SeedFiles() {
  TiffLayout big;
  big.subSeconds = "25";
  TiffLayout little = big;
  little.little = true;
  TiffLayout raw = little;
  raw.dateInFirstDirectory = true;
  TiffLayout makerNote = little;
  makerNote.makerNoteOffset = 0xFFFFFF00u;
  HeifSpec avif;
  avif.brand = "avif";
  avif.tiles = 2;
  HeifSpec idat;
  idat.tiles = 3;
  idat.exifInIdat = true;
  MovieSpec v0;
  v0.created = 3866717703u;
  MovieSpec v1 = v0;
  v1.version = 1;
  v1.moovFirst = true;
  v1.largeMdat = true;
  MovieSpec quicktime = v0;
  quicktime.brand = "";
  return {
      {"big-endian.jpg", MakeJpeg(MakeTiff(big))},
      {"little-endian.jpg", MakeJpeg(MakeTiff(little))},
      {"maker-note-outside.jpg", MakeJpeg(MakeTiff(makerNote))},
      {"no-exif.jpg", MakeJpeg(std::nullopt)},
      {"big-endian.tif", MakeTiff(big)},
      {"raw.dng", MakeTiff(raw)},
      {"exif.png", MakePng(MakeTiff(big))},
      {"exif.webp", MakeWebp(MakeTiff(little))},
      {"phone.heic", MakeHeif(MakeTiff(big))},
      {"idat.heic", MakeHeif(MakeTiff(little), idat)},
      {"small.avif", MakeHeif(MakeTiff(little), avif)},
      {"camera.cr3", MakeCr3(MakeTiff(little), MakeTiff(raw), 3866717709u)},
      {"v0.mp4", MakeMovie(v0)},
      {"v1.mp4", MakeMovie(v1)},
      {"old.mov", MakeMovie(quicktime)},
  };
}

// A holiday's folder from two cameras and a phone, for driving the real
// windows: photos, a burst of two shots in one second, a video and a file
// with no date of its own. The video's time is UTC and the undated file goes
// by its modification time, so both are a day or more away from their
// neighbours: the order holds in any time zone.
struct SampleFile {
  std::string name;
  Bytes content;
};

// 2026-07-13 12:00:00 UTC: what the test sets as the modification time of
// the file with no date taken.
inline constexpr std::int64_t kUndatedFileModified = 1783944000;

inline std::vector<SampleFile> MixedCameraFolder() {
  auto camera = [](bool little, std::string date, std::string subSeconds = "") {
    TiffLayout layout;
    layout.little = little;
    layout.date = std::move(date);
    layout.subSeconds = std::move(subSeconds);
    return MakeTiff(layout);
  };
  MovieSpec video;
  video.created = 3866875200u;  // 2026-07-14 12:00:00 UTC
  return {
      {"IMG_2042.JPG", MakeJpeg(camera(false, "2026:07:12 10:05:10", "75"))},
      {"DSC00018.jpeg", MakeJpeg(camera(true, "2026:07:16 08:00:00"))},
      {"notes.txt", {'t', 'r', 'i', 'p'}},
      {"IMG_0005.HEIC", MakeHeif(camera(false, "2026:07:12 09:30:00"))},
      {"VID_20260714_140000.mp4", MakeMovie(video)},
      {"DSC00017.jpeg", MakeJpeg(camera(true, "2026:07:12 09:12:44"))},
      {"IMG_2041.JPG", MakeJpeg(camera(false, "2026:07:12 10:05:10", "25"))},
  };
}

// MixedCameraFolder's names in the order they were taken.
inline std::vector<std::string> ShootingOrder() {
  return {"DSC00017.jpeg", "IMG_0005.HEIC",           "IMG_2041.JPG", "IMG_2042.JPG",
          "notes.txt",     "VID_20260714_140000.mp4", "DSC00018.jpeg"};
}

}  // namespace tavorin::samples
