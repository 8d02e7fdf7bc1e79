/*
 * Turns the in-memory forms of the game's data files into their bytes, and names the files that
 * belong to each course and character. Each writer appends records to a ByteWriter in file order
 * and hands its buffer to the caller. Some lists carry a count, some end in a marker and some have
 * neither, so the order of the writes is itself part of each format. The terrain file is the
 * exception: its header holds offsets, which are worked out before any array is written. The name
 * tables at the end are constant and indexed by course or model number.
 */
#include "assets/file_formats.h"

namespace tarvex {

// ---------------------------------------------------------------------------
// Geometry records

// Each layout covers its record edge to edge: no field over another, no
// byte that no field names.
static_assert(LaidEdgeToEdge<GeoSectionHead>() && LaidEdgeToEdge<GeoSectionVertex>() &&
              LaidEdgeToEdge<GeoSectionQuad>() && LaidEdgeToEdge<GeoPoint>() && LaidEdgeToEdge<GeoObjectHead>() &&
              LaidEdgeToEdge<GeoTriangle>() && LaidEdgeToEdge<GeoQuad>() && LaidEdgeToEdge<GeoObjectVertex>() &&
              LaidEdgeToEdge<GeoPathPoint>() && LaidEdgeToEdge<GeoPathPoint16>());
static_assert(LaidEdgeToEdge<AILineRecord>() && LaidEdgeToEdge<AISectionRecord>() &&
              LaidEdgeToEdge<AITailEntry>());
static_assert(LaidEdgeToEdge<TerrainHeader>() && LaidEdgeToEdge<CollVertex>() && LaidEdgeToEdge<FloorQuad>() &&
              LaidEdgeToEdge<CollFloor>() && LaidEdgeToEdge<CollWall>() && LaidEdgeToEdge<CollWallPoint>() &&
              LaidEdgeToEdge<ChannelSection>() && LaidEdgeToEdge<ChannelRow>() && LaidEdgeToEdge<CollCellGrid>() &&
              LaidEdgeToEdge<CollListEntry>() && LaidEdgeToEdge<CollSwitch>());
static_assert(LaidEdgeToEdge<RGBPixel>() && LaidEdgeToEdge<Page256Head>() && LaidEdgeToEdge<ModelFileVertex>() &&
              LaidEdgeToEdge<AnimFrameRecord>());

// Reads one entry of a point list that has no count and ends in a marker. The marker is a bare
// 4-byte tag, so the tag has to be read before the rest of the record is asked for; taking a full
// record at once could run past the end of the list. The marker also returns true, so a caller
// must test the tag to know when to stop. False means the bytes ran out.
bool GeoPoint::Read(ByteReader& in) {
  const u8* p = nullptr;
  if (!in.Take(4, p)) return false;
  tag = LoadS32(p);
  if (tag == GeoPointTerminator) {
    // The marker has no coordinates in the file, so they are cleared instead of keeping what the
    // object held before.
    x = y = z = 0;
    return true;
  }
  // The rest of the record lies right after the tag's bytes.
  const u8* rest = nullptr;
  // This take checks the length and moves the reader on; the decoding below starts at p again,
  // since the record's layout includes the tag. On failure the tag is already overwritten while x,
  // y and z are not.
  if (!in.Take(kBytes - 4, rest)) return false;
  *this = DecodeFields<GeoPoint>(p);
  return true;
}

// Writes the visibility rows, sections, objects and paths in that fixed order. Nothing in the file
// says where a part begins, so a reader finds each one only by walking through those before it,
// and a changed order or a missing count would shift everything that follows.
std::vector<u8> WriteGeometryFile(const GeometryFile& file) {
  ByteWriter out;
  out.S32(static_cast<s32>(file.visibilityRows.size()));
  // Only the number of rows is stored, not their length, so a reader has to know the width of a
  // row.
  for (const auto& row : file.visibilityRows) out.Bytes(row.data(), row.size());

  out.S32(static_cast<s32>(file.sections.size()));
  for (const GeoSection& section : file.sections) {
    section.head.Write(out);
    out.S32(static_cast<s32>(section.vertices.size()));
    for (const auto& v : section.vertices) v.Write(out);
    out.S32(static_cast<s32>(section.quads.size()));
    for (const auto& q : section.quads) q.Write(out);
    // Unlike the vertices and quads, the points have no count and GeoPointTerminator closes them,
    // even when there are none. A point whose own tag had that value would end the list early for
    // GeoPoint::Read.
    for (const auto& p : section.points) p.Write(out);
    out.S32(GeoPointTerminator);
  }

  out.S32(static_cast<s32>(file.objects.size()));
  for (const GeoObject& object : file.objects) {
    object.head.Write(out);
    // An object puts its vertices after its polygons, the reverse of a section, and each of the
    // three lists has its own count.
    out.S32(static_cast<s32>(object.triangles.size()));
    for (const auto& t : object.triangles) t.Write(out);
    out.S32(static_cast<s32>(object.quads.size()));
    for (const auto& q : object.quads) q.Write(out);
    out.S32(static_cast<s32>(object.vertices.size()));
    for (const auto& v : object.vertices) v.Write(out);
  }

  // Each list has its own count, but the number of lists is not written; a reader must expect the
  // same number. An empty list still writes its 0, which keeps the later ones in their places.
  for (const auto& list : file.paths) {
    out.S32(static_cast<s32>(list.size()));
    for (const auto& p : list) p.Write(out);
  }
  out.S32(static_cast<s32>(file.path6.size()));
  for (const auto& p : file.path6) p.Write(out);
  // The move is needed to avoid a copy: bytes is a member of the local writer, and a member is not
  // moved implicitly on return as a whole local would be.
  return std::move(out.bytes);
}

// ---------------------------------------------------------------------------
// Computer-racer file

std::size_t AITailBytesForCourse(s32 course) {
  // The tail has no count in the file, so its size comes from the course. Any number other than
  // island or emerald, even one that is no course, gets 640.
  switch (course) {
    case COURSE_ISLAND: return 800;
    case COURSE_EMERALD: return 160;
    default: return 640;
  }
}

// Writes five parts back to back with no counts or markers, so the place of each follows from the
// sizes of those before it. The tail, whose size depends on the course, comes last and so moves
// none of the others.
std::vector<u8> WriteAIFile(const AIFile& file) {
  ByteWriter out;
  for (const auto& r : file.line) r.Write(out);
  for (const auto& s : file.sections) s.Write(out);
  out.Bytes(file.block.data(), file.block.size());
  out.Bytes(file.cellGrid.data(), file.cellGrid.size());
  out.Bytes(file.tail.data(), file.tail.size());
  return std::move(out.bytes);
}

// ---------------------------------------------------------------------------
// Terrain file

s32 TerrainHeader::Count(TerrainArray a) const {
  // The grid has a fixed number of entries and no slot in counts, so the arrays behind it sit one
  // slot lower than their enum value: Grid is 7, and Lists, 8, reads counts[7]. TerrainFileHeader
  // fills the slots by the same rule.
  const int i = static_cast<int>(a);
  if (a == TerrainArray::Grid) return CollGridEntries;
  return counts[i < static_cast<int>(TerrainArray::Grid) ? i : i - 1];
}

// Bytes of one element as Count counts them. TerrainFileHeader multiplies the two to place the
// arrays, so a size here must equal what the record's Write puts out.
std::size_t TerrainHeader::RecordBytes(TerrainArray a) {
  switch (a) {
    case TerrainArray::Vertices: return CollVertex::kBytes;
    case TerrainArray::FloorQuads: return FloorQuad::kBytes;
    case TerrainArray::Floors: return CollFloor::kBytes;
    case TerrainArray::Walls: return CollWall::kBytes;
    case TerrainArray::WallPoints: return CollWallPoint::kBytes;
    case TerrainArray::Sections: return ChannelSection::kBytes;
    case TerrainArray::Rows: return ChannelRow::kBytes;
    // The grid is measured by the entry, 2 bytes each, and not by the whole CollCellGrid record it
    // is written as.
    case TerrainArray::Grid: return 2;
    case TerrainArray::Lists: return CollListEntry::kBytes;
    case TerrainArray::Switches: return CollSwitch::kBytes;
  }
  // Reached only with a value outside the enum. The switch has no default, so a compiler that
  // warns about switches can report an enumerator without a case.
  return 0;
}

// Works out the header before a byte is written, by laying the arrays one after another in enum
// order, starting right behind the header. The sizes listed in counts must be in that same order,
// since the index i stands for the array in both loops.
TerrainHeader TerrainFileHeader(const TerrainFile& file) {
  TerrainHeader h{};
  const std::size_t counts[TerrainArrayCount] = {
      file.vertices.size(), file.floorQuads.size(), file.floors.size(), file.walls.size(),
      file.wallPoints.size(), file.sections.size(), file.rows.size(), file.grid.size(),
      file.cellLists.size(), file.switches.size(),
  };
  std::size_t at = TerrainHeader::kBytes;
  for (int i = 0; i < TerrainArrayCount; ++i) {
    // The offset is taken before the array's size is added, so an empty array still gets a valid
    // position.
    h.offsets[i] = static_cast<u32>(at);
    at += counts[i] * TerrainHeader::RecordBytes(static_cast<TerrainArray>(i));
    // Rounds the end up to a multiple of 4, so that the next array starts aligned: 1002 becomes
    // 1004, and 1004 stays. WriteTerrainFile fills the gap with zeros.
    at = (at + 3) & ~std::size_t{3};
  }
  int c = 0;
  for (int i = 0; i < TerrainArrayCount; ++i) {
    // c falls one behind i once the grid is passed, which gives the packed order that
    // TerrainHeader::Count expects.
    if (i != static_cast<int>(TerrainArray::Grid)) h.counts[c++] = static_cast<s32>(counts[i]);
  }
  h.gridOriginX = file.gridOriginX;
  h.gridOriginZ = file.gridOriginZ;
  h.gridCellX = file.gridCellX;
  h.gridCellZ = file.gridCellZ;
  return h;
}

// Writes the header, then each array at the offset the header gives it. The arrays must go out in
// the order in which TerrainFileHeader laid them, because the writer can only append.
std::vector<u8> WriteTerrainFile(const TerrainFile& file) {
  const TerrainHeader header = TerrainFileHeader(file);
  ByteWriter out;
  header.Write(out);
  // Pads to where the next array starts.
  auto padTo = [&out](u32 offset) { out.Fill(offset - out.bytes.size(), 0); };
  // The padding is an unsigned difference, so the bytes written must never be past the offset, or
  // it would wrap to a huge fill. This holds as long as RecordBytes agrees with the Write methods;
  // the gap is then at most 3 bytes.
  padTo(header.Offset(TerrainArray::Vertices));
  for (const auto& v : file.vertices) v.Write(out);
  padTo(header.Offset(TerrainArray::FloorQuads));
  for (const auto& q : file.floorQuads) q.Write(out);
  padTo(header.Offset(TerrainArray::Floors));
  for (const auto& f : file.floors) f.Write(out);
  padTo(header.Offset(TerrainArray::Walls));
  for (const auto& w : file.walls) w.Write(out);
  padTo(header.Offset(TerrainArray::WallPoints));
  for (const auto& p : file.wallPoints) p.Write(out);
  padTo(header.Offset(TerrainArray::Sections));
  for (const auto& s : file.sections) s.Write(out);
  padTo(header.Offset(TerrainArray::Rows));
  for (const auto& r : file.rows) r.Write(out);
  padTo(header.Offset(TerrainArray::Grid));
  // The grid goes out as one record and has no count in the header, so a reader relies on the
  // fixed CollGridEntries.
  CollCellGrid{file.grid}.Write(out);
  padTo(header.Offset(TerrainArray::Lists));
  // The cast keeps the 16 bits as they are, so a negative entry survives: -1 is written as 0xFFFF.
  for (s16 e : file.cellLists) CollListEntry{static_cast<u16>(e)}.Write(out);
  padTo(header.Offset(TerrainArray::Switches));
  // Nothing is padded after the last array; the file ends with the last switch.
  for (const auto& s : file.switches) s.Write(out);
  return std::move(out.bytes);
}

// ---------------------------------------------------------------------------
// Pictures

std::vector<u8> WriteRawPicture(const RawPicture& picture) {
  // The file is only the pixels, without width or height, so a reader has to know the picture's
  // size beforehand. The buffer is reserved at 3 bytes a pixel to spare it repeated growth.
  ByteWriter out;
  out.bytes.reserve(picture.pixels.size() * 3);
  for (const RGBPixel& p : picture.pixels) p.Write(out);
  return std::move(out.bytes);
}

std::vector<u8> WritePage256File(const Page256File& file) {
  ByteWriter out;
  // The head comes first, then the indices as raw bytes with no count of their own.
  file.head.Write(out);
  out.Bytes(file.indices.data(), file.indices.size());
  return std::move(out.bytes);
}

// ---------------------------------------------------------------------------
// Models, animations, gouraud tables

std::vector<u8> WriteModelFile(const ModelFile& file) {
  // A limb is three counted lists: vertices, triangles, quads. The number of limbs is not stored;
  // ModelFileTerminator stands where the next limb's vertex count would be, so it must be a value
  // that no real count can take. A model without limbs is the terminator alone.
  ByteWriter out;
  for (const ModelFileLimb& limb : file.limbs) {
    out.S32(static_cast<s32>(limb.vertices.size()));
    for (const auto& v : limb.vertices) v.Write(out);
    out.S32(static_cast<s32>(limb.triangles.size()));
    for (const auto& t : limb.triangles) t.Write(out);
    out.S32(static_cast<s32>(limb.quads.size()));
    for (const auto& q : limb.quads) q.Write(out);
  }
  out.S32(ModelFileTerminator);
  return std::move(out.bytes);
}

std::vector<u8> WriteAnimationFile(const AnimationFile& file) {
  ByteWriter out;
  // One header word, then the frames without a count written by this function; unless the header
  // tells it, their number follows only from the file's length.
  out.S32(file.header);
  for (const auto& f : file.frames) f.Write(out);
  return std::move(out.bytes);
}

std::vector<u8> WriteGouraudFile(const GouraudFile& file) {
  ByteWriter out;
  // Plain colours with no count. A model reads 32 for each of its vertices, so the list has to
  // match the model file: 100 vertices need 3200 colours, or 9600 bytes.
  for (const RGBPixel& c : file.colours) c.Write(out);
  return std::move(out.bytes);
}

// ---------------------------------------------------------------------------
// File names

namespace {

// Indexed by course - 1. The number after the letter equals the rows in the page list below it, so
// the two must change together. In a pair of names the second is the snow one, null where there is
// none. The same page can sit at different positions: general\player00.raw is at index 4 for the
// island and 5 for the city. The emap numbers do not follow the course either, as factory has no4
// and ruin no3. Emerald leaves some names null, which users of the table must allow for.
const CourseFileNames kCourses[CourseCount] = {
    {"island",
     'i',
     13,
     {{"island\\island04.raw", "island\\snow\\isl_s_04.raw"},
      {"island\\island01.raw", "island\\snow\\isl_s_01.raw"},
      {"island\\island02.raw", "island\\snow\\isl_s_02.raw"},
      {"island\\island00.raw", "island\\snow\\isl_s_00.raw"},
      {"general\\player00.raw", nullptr},
      {"island\\island03.raw", "island\\snow\\isl_s_03.raw"},
      {"island\\island05.raw", "island\\snow\\isl_s_05.raw"},
      {"general\\misc00.raw", nullptr},
      {"general\\misc01.raw", nullptr},
      {"general\\player01.raw", nullptr},
      {"general\\icon00.raw", nullptr},
      {"general\\icon01.raw", nullptr},
      {"island\\island06.raw", nullptr}},
     "island\\map_i.raw",
     "bin\\emap\\no1.raw",
     {"island\\island.ply", "island\\snow\\island_s.ply"},
     "island\\island.map",
     "island\\island_e.bin",
     "bin\\extras\\island.ter",
     "ai\\aistuffi.bin"},
    {"city",
     'c',
     15,
     {{"city\\city06.raw", "city\\snow\\cit_s_06.raw"},
      {"city\\city00.raw", "city\\snow\\cit_s_00.raw"},
      {"city\\city01.raw", "city\\snow\\cit_s_01.raw"},
      {"city\\city02.raw", "city\\snow\\cit_s_02.raw"},
      {"island\\island03.raw", "island\\snow\\isl_s_03.raw"},
      {"general\\player00.raw", nullptr},
      {"island\\island05.raw", "island\\snow\\isl_s_05.raw"},
      {"city\\city03.raw", "city\\snow\\cit_s_03.raw"},
      {"city\\city06.raw", "city\\snow\\cit_s_06.raw"},
      {"island\\island02.raw", nullptr},
      {"general\\player01.raw", nullptr},
      {"general\\misc00.raw", nullptr},
      {"general\\misc01.raw", nullptr},
      {"general\\icon00.raw", nullptr},
      {"general\\icon01.raw", nullptr}},
     "city\\map_c.raw",
     "bin\\emap\\no2.raw",
     {"city\\city.ply", "city\\snow\\city_s.ply"},
     "city\\city.map",
     "city\\city_b.bin",
     "bin\\extras\\city.ter",
     "ai\\aistuffc.bin"},
    {"factory",
     'f',
     15,
     {{"factory\\fact00.raw", "factory\\snow\\fac_s_00.raw"},
      {"factory\\fact01.raw", "factory\\snow\\fac_s_01.raw"},
      {"factory\\fact02.raw", "factory\\snow\\fac_s_02.raw"},
      {"factory\\fact03.raw", "factory\\snow\\fac_s_03.raw"},
      {"general\\player00.raw", nullptr},
      {"island\\island02.raw", nullptr},
      {"city\\city03.raw", "city\\snow\\cit_s_03.raw"},
      {"island\\island03.raw", "island\\snow\\isl_s_03.raw"},
      {"island\\island05.raw", "island\\snow\\isl_s_05.raw"},
      {"general\\misc00.raw", nullptr},
      {"general\\misc01.raw", nullptr},
      {"general\\player01.raw", nullptr},
      {"general\\icon00.raw", nullptr},
      {"general\\icon01.raw", nullptr},
      {"factory\\fact04.raw", nullptr}},
     "factory\\map_f.raw",
     "bin\\emap\\no4.raw",
     {"factory\\factory.ply", "factory\\snow\\factry_s.ply"},
     "factory\\factory.map",
     "factory\\factry_e.bin",
     "bin\\extras\\factory.ter",
     "ai\\aistufff.bin"},
    {"ruin",
     'r',
     15,
     {{"ruin\\ruin00.raw", "ruin\\snow\\rui_s_00.raw"},
      {"ruin\\ruin01.raw", "ruin\\snow\\rui_s_01.raw"},
      {"ruin\\ruin02.raw", "ruin\\snow\\rui_s_02.raw"},
      {"ruin\\ruin03.raw", "ruin\\snow\\rui_s_03.raw"},
      {"ruin\\ruin04.raw", nullptr},
      {"general\\player00.raw", nullptr},
      {"island\\island05.raw", "island\\snow\\isl_s_05.raw"},
      {"island\\island02.raw", nullptr},
      {"city\\city03.raw", "city\\snow\\cit_s_03.raw"},
      {"island\\island03.raw", "island\\snow\\isl_s_03.raw"},
      {"general\\misc00.raw", nullptr},
      {"general\\misc01.raw", nullptr},
      {"general\\player01.raw", nullptr},
      {"general\\icon00.raw", nullptr},
      {"general\\icon01.raw", nullptr}},
     "ruin\\map_r.raw",
     "bin\\emap\\no3.raw",
     {"ruin\\ruin.ply", "ruin\\snow\\ruin_s.ply"},
     "ruin\\ruin.map",
     "ruin\\ruin_d.bin",
     "bin\\extras\\ruin.ter",
     "ai\\aistuffr.bin"},
    {"emerald",
     'e',
     13,
     {{"emerald\\cas00.raw", nullptr},
      {"emerald\\cas01.raw", nullptr},
      {"island\\island05.raw", nullptr},
      {"emerald\\cas02.raw", nullptr},
      {"island\\island02.raw", nullptr},
      {"city\\city03.raw", nullptr},
      {"island\\island03.raw", nullptr},
      {"general\\misc00.raw", nullptr},
      {"general\\misc01.raw", nullptr},
      {"general\\player00.raw", nullptr},
      {"general\\player01.raw", nullptr},
      {"general\\icon00.raw", nullptr},
      {"general\\icon01.raw", nullptr}},
     "emerald\\map_e.raw",
     "bin\\emap\\no5.raw",
     {nullptr, nullptr},
     nullptr,
     "emerald\\emrald_b.bin",
     "bin\\extras\\emerald.ter",
     "ai\\aistuffe.bin"},
};

}  // namespace

// Gives a pointer into the constant table, which the caller does not own, or null for a number
// outside 1 to CourseCount.
const CourseFileNames* CourseFiles(s32 course) {
  if (course < COURSE_ISLAND || course > CourseCount) return nullptr;
  return &kCourses[course - 1];
}

// Builds the name from the course's folder, its letter, the weather and the time, in that order.
// The island with weather 1 at time 3 gives island\parallax\_i_r_n.raw; with weather 2 by day it
// gives island\parallax\_i_s.raw. Emerald has one sky for all conditions and is answered before
// the table is asked. An unknown course gives an empty string.
std::string SkyFileName(s32 course, s32 weather, s32 timeOfDay) {
  if (course == COURSE_EMERALD) return EmeraldSkyFile;
  const CourseFileNames* files = CourseFiles(course);
  if (files == nullptr) return {};
  std::string name = files->name;
  name += "\\parallax\\_";
  name += files->skyLetter;
  // Any weather but 1 and 2 adds nothing to the name.
  if (weather == 1) name += "_r";
  if (weather == 2) name += "_s";
  if (timeOfDay == 3) {
    name += "_n";
  } else if (timeOfDay != 1) {
    // Every time other than 1 and 3 counts as dusk, the same fallback as in CourseLightEntry, so
    // the picture and the light agree.
    name += "_dd";
  }
  name += ".raw";
  return name;
}

// Each row holds the path of a raw picture, the path of its .256 counterpart and that
// counterpart's bare file name. Except for tarvex and option00, the raw paths also stand in
// kCourses with the same spelling, so a renamed page has to be changed in both. No snow picture
// has a row.
const Page256Replacement Page256Replacements[Page256ReplacementCount] = {
    {"general\\player00.raw", "general\\player00.256", "player00.256"},
    {"general\\player01.raw", "general\\player01.256", "player01.256"},
    {"general\\tarvex.raw", "general\\tarvex.256", "tarvex.256"},
    {"general\\misc01.raw", "general\\misc01.256", "misc01.256"},
    {"bin\\option\\option00.raw", "bin\\option\\option00.256", "option00.256"},
    {"island\\island02.raw", "island\\island02.256", "island02.256"},
    {"island\\island03.raw", "island\\island03.256", "island03.256"},
    {"island\\island04.raw", "island\\island04.256", "island04.256"},
    {"ruin\\ruin03.raw", "ruin\\ruin03.256", "ruin03.256"},
    {"factory\\fact02.raw", "factory\\fact02.256", "fact02.256"},
    {"emerald\\cas00.raw", "emerald\\cas00.256", "cas00.256"},
};

// The row is the model number that AnimationFileName takes. The second name is only the start of a
// path, which that function completes with a file number and the extension.
const CharacterFileNames CharacterFiles[CharacterModelFileCount] = {
    {"bin\\objects\\brisko\\brisko_h.bin", "bin\\objects\\brisko\\ban", 14, "bin\\objects\\brisko\\brisko_h.grd"},
    {"bin\\objects\\fenwy\\fenwy_h.bin", "bin\\objects\\fenwy\\fan", 15, "bin\\objects\\fenwy\\fenwy_h.grd"},
    {"bin\\objects\\grubbin\\grubb_h.bin", "bin\\objects\\grubbin\\gan", 15, "bin\\objects\\grubbin\\grubb_h.grd"},
    {"bin\\objects\\lorra\\lorra_h3.bin", "bin\\objects\\lorra\\lan", 11, "bin\\objects\\lorra\\lorra_h3.grd"},
    {"bin\\objects\\drumvald\\drumvz.bin", "bin\\objects\\drumvald\\dan", 9, "bin\\objects\\drumvald\\drumvald.grd"},
    {"bin\\objects\\mbrisko\\mbriskoz.bin", "bin\\objects\\mbrisko\\mban", 13, "bin\\objects\\mbrisko\\mbrisko.grd"},
    {"bin\\objects\\dfenwy\\dfenwyz.bin", "bin\\objects\\dfenwy\\dfan", 10, "bin\\objects\\dfenwy\\dfenwy.grd"},
    {"bin\\objects\\mgrubb\\mgrubbz.bin", "bin\\objects\\mgrubb\\mgan", 13, "bin\\objects\\mgrubb\\mgrubb.grd"},
    {"bin\\objects\\mdrumv\\mdrumvz.bin", "bin\\objects\\mdrumv\\mdan", 14, "bin\\objects\\mdrumv\\mdrumv.grd"},
    {"bin\\objects\\sbrisko\\sbriskoz.bin", "bin\\objects\\sbrisko\\sban", 14, "bin\\objects\\sbrisko\\sbrisko.grd"},
};

// Model 0 with n 1 gives bin\objects\brisko\ban1.bin; the number is not padded with zeros. A model
// out of range gives an empty string, while n is used as it comes, so the caller must keep it to
// files that exist.
std::string AnimationFileName(int model, int n) {
  if (model < 0 || model >= CharacterModelFileCount) return {};
  return std::string(CharacterFiles[model].animationPrefix) + std::to_string(n) + ".bin";
}

}  // namespace tarvex
