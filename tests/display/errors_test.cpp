// The result-code texts, the last error and the message box.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "display/errors.h"
#include "display/framework.h"
#include "display_fixture.h"

namespace tarvex {
namespace {

using testing::DisplayTest;

// Checks the texts given for DirectDraw and Direct3D result codes, then the stored last error and
// the message box built from such texts. Both code lists hold only the low part of a code, and the
// helper below adds 0x88760000: 450 becomes 0x887601C2. The two table tests call the lookup
// directly and need no set-up. The last-error tests run on the display fixture, since they write
// the log and open message boxes; the fixture records a box's text and caption in two vectors
// instead of waiting for a click.
HRESULT Code(u32 n) { return static_cast<HRESULT>(0x88760000u + n); }

// The name plays two parts. For a DirectDraw code it labels a failure and is a text the lookup
// must not return; for a Direct3D code it is the very text expected. The number is decimal and
// goes through Code before use.
struct NamedCode {
  const char* name;
  u32 n;
};

// The DirectDraw codes of the table (0x88760000 + n), by name.
const NamedCode DirectDrawCodes[] = {
    {"DDERR_ALREADYINITIALIZED", 5}, {"DDERR_CANNOTATTACHSURFACE", 10},
    {"DDERR_CANNOTDETACHSURFACE", 20}, {"DDERR_CURRENTLYNOTAVAIL", 40}, {"DDERR_EXCEPTION", 55},
    {"DDERR_HEIGHTALIGN", 90}, {"DDERR_INCOMPATIBLEPRIMARY", 95}, {"DDERR_INVALIDCAPS", 100},
    {"DDERR_INVALIDCLIPLIST", 110}, {"DDERR_INVALIDMODE", 120}, {"DDERR_INVALIDOBJECT", 130},
    {"DDERR_INVALIDPIXELFORMAT", 145}, {"DDERR_INVALIDRECT", 150}, {"DDERR_LOCKEDSURFACES", 160},
    {"DDERR_NO3D", 170}, {"DDERR_NOALPHAHW", 180}, {"DDERR_NOCLIPLIST", 205},
    {"DDERR_NOCOLORCONVHW", 210}, {"DDERR_NOCOOPERATIVELEVELSET", 212}, {"DDERR_NOCOLORKEY", 215},
    {"DDERR_NOCOLORKEYHW", 220}, {"DDERR_NOEXCLUSIVEMODE", 225}, {"DDERR_NOFLIPHW", 230},
    {"DDERR_NOGDI", 240}, {"DDERR_NOMIRRORHW", 250}, {"DDERR_NOTFOUND", 255},
    {"DDERR_NOOVERLAYHW", 260}, {"DDERR_NORASTEROPHW", 280}, {"DDERR_NOROTATIONHW", 290},
    {"DDERR_NOSTRETCHHW", 310}, {"DDERR_NOT4BITCOLOR", 316}, {"DDERR_NOT4BITCOLORINDEX", 317},
    {"DDERR_NOT8BITCOLOR", 320}, {"DDERR_NOTEXTUREHW", 330}, {"DDERR_NOVSYNCHW", 335},
    {"DDERR_NOZBUFFERHW", 340}, {"DDERR_NOZOVERLAYHW", 350}, {"DDERR_OUTOFCAPS", 360},
    {"DDERR_OUTOFVIDEOMEMORY", 380}, {"DDERR_OVERLAYCANTCLIP", 382},
    {"DDERR_OVERLAYCOLORKEYONLYONEACTIVE", 384}, {"DDERR_PALETTEBUSY", 387},
    {"DDERR_COLORKEYNOTSET", 400}, {"DDERR_SURFACEALREADYATTACHED", 410},
    {"DDERR_SURFACEALREADYDEPENDENT", 420}, {"DDERR_SURFACEBUSY", 430},
    {"DDERR_SURFACEISOBSCURED", 440}, {"DDERR_SURFACELOST", 450}, {"DDERR_SURFACENOTATTACHED", 460},
    {"DDERR_TOOBIGHEIGHT", 470}, {"DDERR_TOOBIGSIZE", 480}, {"DDERR_TOOBIGWIDTH", 490},
    {"DDERR_UNSUPPORTEDFORMAT", 510}, {"DDERR_UNSUPPORTEDMASK", 520},
    {"DDERR_VERTICALBLANKINPROGRESS", 537}, {"DDERR_WASSTILLDRAWING", 540}, {"DDERR_XALIGN", 560},
    {"DDERR_INVALIDDIRECTDRAWGUID", 561}, {"DDERR_DIRECTDRAWALREADYCREATED", 562},
    {"DDERR_NODIRECTDRAWHW", 563}, {"DDERR_PRIMARYSURFACEALREADYEXISTS", 564},
    {"DDERR_NOEMULATION", 565}, {"DDERR_REGIONTOOSMALL", 566}, {"DDERR_CLIPPERISUSINGHWND", 567},
    {"DDERR_NOCLIPPERATTACHED", 568}, {"DDERR_NOHWND", 569}, {"DDERR_HWNDSUBCLASSED", 570},
    {"DDERR_HWNDALREADYSET", 571}, {"DDERR_NOPALETTEATTACHED", 572}, {"DDERR_NOPALETTEHW", 573},
    {"DDERR_BLTFASTCANTCLIP", 574}, {"DDERR_NOBLTHW", 575}, {"DDERR_NODDROPSHW", 576},
    {"DDERR_OVERLAYNOTVISIBLE", 577}, {"DDERR_NOOVERLAYDEST", 578}, {"DDERR_INVALIDPOSITION", 579},
    {"DDERR_NOTAOVERLAYSURFACE", 580}, {"DDERR_EXCLUSIVEMODEALREADYSET", 581},
    {"DDERR_NOTFLIPPABLE", 582}, {"DDERR_CANTDUPLICATE", 583}, {"DDERR_NOTLOCKED", 584},
    {"DDERR_CANTCREATEDC", 585}, {"DDERR_NODC", 586}, {"DDERR_WRONGMODE", 587},
    {"DDERR_IMPLICITLYCREATED", 588}, {"DDERR_NOTPALETTIZED", 589}, {"DDERR_UNSUPPORTEDMODE", 590},
    {"DDERR_NOMIPMAPHW", 591},
};

// The Direct3D codes, whose text is their own name.
const NamedCode Direct3DCodes[] = {
    {"D3DERR_BADMINORVERSION", 701}, {"D3DERR_INVALID_DEVICE", 705}, {"D3DERR_INITFAILED", 706},
    {"D3DERR_DEVICEAGGREGATED", 707}, {"D3DERR_EXECUTE_CREATE_FAILED", 710},
    {"D3DERR_EXECUTE_DESTROY_FAILED", 711}, {"D3DERR_EXECUTE_LOCK_FAILED", 712},
    {"D3DERR_EXECUTE_UNLOCK_FAILED", 713}, {"D3DERR_EXECUTE_LOCKED", 714},
    {"D3DERR_EXECUTE_NOT_LOCKED", 715}, {"D3DERR_EXECUTE_FAILED", 716},
    {"D3DERR_EXECUTE_CLIPPED_FAILED", 717}, {"D3DERR_TEXTURE_NO_SUPPORT", 720},
    {"D3DERR_TEXTURE_CREATE_FAILED", 721}, {"D3DERR_TEXTURE_DESTROY_FAILED", 722},
    {"D3DERR_TEXTURE_LOCK_FAILED", 723}, {"D3DERR_TEXTURE_UNLOCK_FAILED", 724},
    {"D3DERR_TEXTURE_LOAD_FAILED", 725}, {"D3DERR_TEXTURE_SWAP_FAILED", 726},
    {"D3DERR_TEXTURE_LOCKED", 727}, {"D3DERR_TEXTURE_NOT_LOCKED", 728},
    {"D3DERR_TEXTURE_GETSURF_FAILED", 729}, {"D3DERR_MATRIX_CREATE_FAILED", 730},
    {"D3DERR_MATRIX_DESTROY_FAILED", 731}, {"D3DERR_MATRIX_SETDATA_FAILED", 732},
    {"D3DERR_MATRIX_GETDATA_FAILED", 733}, {"D3DERR_SETVIEWPORTDATA_FAILED", 734},
    {"D3DERR_INVALIDCURRENTVIEWPORT", 735}, {"D3DERR_INVALIDPRIMITIVETYPE", 736},
    {"D3DERR_INVALIDVERTEXTYPE", 737}, {"D3DERR_TEXTURE_BADSIZE", 738},
    {"D3DERR_INVALIDRAMPTEXTURE", 739}, {"D3DERR_MATERIAL_CREATE_FAILED", 740},
    {"D3DERR_MATERIAL_DESTROY_FAILED", 741}, {"D3DERR_MATERIAL_SETDATA_FAILED", 742},
    {"D3DERR_MATERIAL_GETDATA_FAILED", 743}, {"D3DERR_INVALIDPALETTE", 744},
    {"D3DERR_ZBUFF_NEEDS_SYSTEMMEMORY", 745}, {"D3DERR_ZBUFF_NEEDS_VIDEOMEMORY", 746},
    {"D3DERR_SURFACENOTINVIDMEM", 747}, {"D3DERR_LIGHT_SET_FAILED", 750},
    {"D3DERR_LIGHTHASVIEWPORT", 751}, {"D3DERR_LIGHTNOTINTHISVIEWPORT", 752},
    {"D3DERR_SCENE_IN_SCENE", 760}, {"D3DERR_SCENE_NOT_IN_SCENE", 761},
    {"D3DERR_SCENE_BEGIN_FAILED", 762}, {"D3DERR_SCENE_END_FAILED", 763}, {"D3DERR_INBEGIN", 770},
    {"D3DERR_NOTINBEGIN", 771}, {"D3DERR_NOVIEWPORTS", 772}, {"D3DERR_VIEWPORTDATANOTSET", 773},
    {"D3DERR_VIEWPORTHASNODEVICE", 774}, {"D3DERR_NOCURRENTVIEWPORT", 775},
};

// Kept as a std::string so that comparing it with the C string from the lookup compares
// characters, not addresses.
const std::string Unrecognized = "Unrecognized error value.";

// Works in both directions. First each listed code must have a text while the set collects it,
// then each row of the table must be in that set, and last the codes outside the set must get the
// fallback text. A new row in the table therefore needs a new entry in a list above and new counts
// here.
TEST(ErrorTableTest, EveryCodeHasItsTextAndNoOtherCodeHasOne) {
  // The two sizes and the five general codes below add up to the table's count: 88 + 53 + 5 = 146.
  ASSERT_EQ(std::size(DirectDrawCodes), 88u);
  ASSERT_EQ(std::size(Direct3DCodes), 53u);
  // Five codes outside the 0x88760000 range start the set, success among them. The casts are
  // needed because these literals are unsigned and too large for a signed HRESULT, which a braced
  // list refuses to narrow.
  std::set<HRESULT> codes = {0, static_cast<HRESULT>(0x80004001u), static_cast<HRESULT>(0x80004005u),
                             static_cast<HRESULT>(0x8007000Eu), static_cast<HRESULT>(0x80070057u)};
  // Runs before anything is inserted, so it covers just the five general codes.
  for (HRESULT general : codes) EXPECT_NE(D3DAppErrorToString(general), Unrecognized) << general;
  for (const NamedCode& c : DirectDrawCodes) {
    const std::string text = D3DAppErrorToString(Code(c.n));
    EXPECT_NE(text, Unrecognized) << c.name;
    EXPECT_NE(text, c.name) << c.name;  // a sentence, not the name
    // insert reports false for a code already present, so a number listed twice fails here and the
    // set ends with 146 different codes.
    EXPECT_TRUE(codes.insert(Code(c.n)).second) << c.name;
  }
  for (const NamedCode& c : Direct3DCodes) {
    EXPECT_EQ(D3DAppErrorToString(Code(c.n)), std::string(c.name));
    EXPECT_TRUE(codes.insert(Code(c.n)).second) << c.name;
  }
  // The table holds exactly these 146 codes.
  int count = 0;
  // Reads the table itself rather than the lookup. A row whose code is in neither list nor among
  // the general five fails, and its text names it.
  const ErrorTextRow* rows = ErrorTextTable(&count);
  ASSERT_EQ(count, 146);
  for (int i = 0; i < count; ++i) EXPECT_EQ(codes.count(rows[i].code), 1u) << rows[i].text;
  // Every other code of the range, and a few outside it, is unrecognised.
  for (u32 n = 0; n < 1000; ++n) {
    // Of the 1000 numbers tried, the 141 listed ones are skipped and the other 859 must fall
    // through, the gaps between neighbouring codes included.
    if (codes.count(Code(n)) == 0) {
      EXPECT_EQ(D3DAppErrorToString(Code(n)), Unrecognized) << n;
    }
  }
  // Near misses: 1 and -1 lie beside success, 0x80004002 follows a listed code, and 0x88770000 has
  // the low half of success, so a lookup comparing only 16 bits would accept it.
  for (HRESULT other : {1, -1, static_cast<HRESULT>(0x80004002u), static_cast<HRESULT>(0x88770000u)}) {
    EXPECT_EQ(D3DAppErrorToString(other), Unrecognized) << other;
  }
}

// The test above only asks that a DirectDraw text is neither the fallback nor the name; here whole
// sentences are compared.
TEST(ErrorTableTest, QuotedRowsAreExact) {
  struct Row {
    HRESULT code;
    const char* text;
  };
  // The match is exact to the character, down to the trailing space of Code(590), so tidying a
  // sentence here makes the test fail. Texts need not be unique: 0x8007000E and Code(380) share
  // one. Code(700) lies just below the first Direct3D code, 701, and gets the fallback.
  const Row rows[] = {
      {0, "No error."},
      {static_cast<HRESULT>(0x80004001u), "Action not supported."},
      {static_cast<HRESULT>(0x80004005u), "Generic failure."},
      {static_cast<HRESULT>(0x8007000Eu), "DirectDraw does not have enough memory to perform the operation."},
      {static_cast<HRESULT>(0x80070057u), "One or more of the parameters passed to the function are incorrect."},
      {Code(450), "Access to this surface is being refused because the surface memory is gone. The "
                  "DirectDrawSurface object representing this surface should have Restore called on it."},
      {Code(540), "Informs DirectDraw that the previous Blt which is transfering information to or "
                  "from this Surface is incomplete."},
      {Code(430), "Access to this surface is being refused because the surface is already locked by "
                  "another thread."},
      {Code(380), "DirectDraw does not have enough memory to perform the operation."},
      {Code(120), "DirectDraw does not support the requested mode."},
      {Code(225), "Operation requires the application to have exclusive mode but the application "
                  "does not have exclusive mode."},
      {Code(180), "Operation could not be carried out because there is no alpha accleration hardware "
                  "present or available."},
      {Code(590), "The FourCC format requested is not supported by DirectDraw. "},
      {Code(725), "D3DERR_TEXTURE_LOAD_FAILED"},
      {Code(710), "D3DERR_EXECUTE_CREATE_FAILED"},
      {Code(700), "Unrecognized error value."},
  };
  // Wrapping one side in std::string makes this a comparison of contents; two C strings would be
  // compared by address.
  for (const Row& r : rows) EXPECT_EQ(D3DAppErrorToString(r.code), std::string(r.text)) << r.code;
}

class LastErrorTest : public DisplayTest {};

// The line end is added even when the text already ends in a newline, so "a\n" is stored as
// "a\n\r\n".
TEST_F(LastErrorTest, SetErrorStringAppendsTheLineEndAndLogsIt) {
  D3DAppIClearGlobals();
  EXPECT_STREQ(D3DAppGetLastErrorString(), "");
  D3DAppISetErrorString("a\n");
  EXPECT_STREQ(LastErrorString, "a\n\r\n");
  D3DAppISetErrorString("Flipping complex display surface failed.\n%s", D3DAppErrorToString(Code(450)));
  // rfind with position 0 can match only at the start, so a result of 0 means "begins with". It
  // also shows that the second error replaced the first instead of following it.
  EXPECT_EQ(std::string(LastErrorString).rfind("Flipping complex display surface failed.\nAccess", 0), 0u);
  // The log still opens with the first error, although the stored string has moved on.
  EXPECT_EQ(LogText().rfind("a\n\r\n", 0), 0u);
}

// The cut takes characters from the text and leaves room for the line end. The last error holds
// 253 + 2 = 255 characters, 256 with the terminator; the box holds 1021 + 2 = 1023, or 1024 with
// it. The 3000 characters exceed both limits.
TEST_F(LastErrorTest, LongTextsAreCutKeepingTheirLineEnd) {
  const std::string longText(3000, 'x');
  D3DAppISetErrorString("%s", longText.c_str());
  EXPECT_EQ(std::string(LastErrorString), std::string(253, 'x') + "\r\n");
  ErrorMessageBox("%s", longText.c_str());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], std::string(1021, 'x') + "\r\n");
}

TEST_F(LastErrorTest, MessageBoxHasTheTextCaptionAndLineEnd) {
  ErrorMessageBox("x%d", 5);
  // Stops the test before an empty vector is indexed. The observer adds text and caption together,
  // so one box also means one caption.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "x5\r\n");
  EXPECT_EQ(captions[0], "Tarvex");
  // Before DirectDraw exists the box still shows and presentation resumes.
  EXPECT_EQ(d3dappi.bPaused, 0);
}

// The stored text must reach the box as data. It contains percent signs, and using it as a format
// would make the box look for arguments that nobody passed.
TEST_F(LastErrorTest, ReportedLastErrorIsShownAsItStands) {
  D3DAppIClearGlobals();
  AppReportLastError();  // nothing failed yet: an empty text
  D3DAppISetErrorString("%s", "100%s %n %d");
  AppReportLastError();
  ASSERT_EQ(boxes.size(), 2u);
  // With nothing stored, what remains is the line end the box adds itself.
  EXPECT_EQ(boxes[0], "\r\n");
  // Two line ends: one added when the error was stored, one when the box was shown.
  EXPECT_EQ(boxes[1], "100%s %n %d\r\n\r\n");
}

}  // namespace
}  // namespace tarvex
