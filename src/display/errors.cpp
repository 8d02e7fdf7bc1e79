/*
 * Turns DirectDraw and Direct3D result codes into readable text, and carries formatted error
 * messages to the log and to a message box. Two message paths share one formatter that ends each
 * text with a carriage return and line feed: one stores the text in LastErrorString and logs it,
 * the other logs it and shows it at once. AppReportLastError joins them by showing whatever was
 * stored last, so the store has to come before the report. The stored text and the message box
 * observer are shared state without a lock.
 */
#include "display/errors.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "display/surface_services.h"
#include "platform/d3d.h"
#include "platform/ddraw.h"
#include "base/debug_log.h"

namespace tarvex {

// Until the first D3DAppISetErrorString call readers get this text, which has no line end; a text
// stored later ends in "\r\n". Showing a message does not clear it, so it stays readable until the
// next one replaces it.
char LastErrorString[LastErrorStringSize] = "ERROR NOT SET";

namespace {

// Pairs a constant's value with its own spelling. The # operator takes the argument before macro
// expansion, so TARVEX_D3D_ROW(D3DERR_INBEGIN) gives the text "D3DERR_INBEGIN" and not the number
// behind it.
#define TARVEX_D3D_ROW(name) {name, #name}

// General codes, the DirectDraw codes with a sentence on the condition, and
// the Direct3D codes named by themselves.
const ErrorTextRow ErrorTexts[] = {
    {DD_OK, "No error."},
    {DDERR_UNSUPPORTED, "Action not supported."},
    {DDERR_GENERIC, "Generic failure."},
    {DDERR_OUTOFMEMORY, "DirectDraw does not have enough memory to perform the operation."},
    {DDERR_INVALIDPARAMS, "One or more of the parameters passed to the function are incorrect."},

    {DDERR_ALREADYINITIALIZED, "The object has already been initialized and can not be initialized again."},
    {DDERR_CANNOTATTACHSURFACE, "The surface could not be attached to the surface it was offered to."},
    {DDERR_CANNOTDETACHSURFACE, "The surface could not be detached from the surface it is attached to."},
    {DDERR_CURRENTLYNOTAVAIL, "The requested support is not available at the moment."},
    {DDERR_EXCEPTION, "DirectDraw met an exception while it was carrying out the operation."},
    {DDERR_HEIGHTALIGN, "The height of the rectangle is not a multiple of the alignment the hardware requires."},
    {DDERR_INCOMPATIBLEPRIMARY, "The primary surface does not match the description that was asked for."},
    {DDERR_INVALIDCAPS, "One or more of the capability bits passed to the function are not valid."},
    {DDERR_INVALIDCLIPLIST, "DirectDraw can not use the clip list it was given."},
    {DDERR_INVALIDMODE, "DirectDraw does not support the requested mode."},
    {DDERR_INVALIDOBJECT, "DirectDraw was handed a pointer that does not point to a DirectDraw object."},
    {DDERR_INVALIDPIXELFORMAT, "The pixel format that was given is not valid for this operation."},
    {DDERR_INVALIDRECT, "The rectangle that was given is not valid."},
    {DDERR_LOCKEDSURFACES, "Operation could not be carried out because one or more surfaces are locked."},
    {DDERR_NO3D, "Operation could not be carried out because there is no 3D hardware present or available."},
    {DDERR_NOALPHAHW, "Operation could not be carried out because there is no alpha accleration hardware present or available."},
    {DDERR_NOCLIPLIST, "Operation could not be carried out because no clip list is available."},
    {DDERR_NOCOLORCONVHW, "Operation could not be carried out because there is no color conversion hardware present or available."},
    {DDERR_NOCOOPERATIVELEVELSET, "Operation requires a cooperative level to be set first, and none has been set."},
    {DDERR_NOCOLORKEY, "The surface has no color key."},
    {DDERR_NOCOLORKEYHW, "Operation could not be carried out because there is no hardware support for the destination color key."},
    {DDERR_NOEXCLUSIVEMODE, "Operation requires the application to have exclusive mode but the application does not have exclusive mode."},
    {DDERR_NOFLIPHW, "Operation could not be carried out because the hardware can not flip surfaces."},
    {DDERR_NOGDI, "Operation could not be carried out because there is no GDI present."},
    {DDERR_NOMIRRORHW, "Operation could not be carried out because there is no mirroring hardware present or available."},
    {DDERR_NOTFOUND, "The requested item was not found."},
    {DDERR_NOOVERLAYHW, "Operation could not be carried out because there is no overlay hardware present or available."},
    {DDERR_NORASTEROPHW, "Operation could not be carried out because there is no hardware for the requested raster operation."},
    {DDERR_NOROTATIONHW, "Operation could not be carried out because there is no rotation hardware present or available."},
    {DDERR_NOSTRETCHHW, "Operation could not be carried out because the hardware can not stretch surfaces."},
    {DDERR_NOT4BITCOLOR, "The operation needs a surface with a 4-bit color palette, and this surface has none."},
    {DDERR_NOT4BITCOLORINDEX, "The operation needs a surface with a 4-bit palette indexing an 8-bit palette, and this surface has none."},
    {DDERR_NOT8BITCOLOR, "The operation needs a surface with an 8-bit color palette, and this surface has none."},
    {DDERR_NOTEXTUREHW, "Operation could not be carried out because there is no texture mapping hardware present or available."},
    {DDERR_NOVSYNCHW, "Operation could not be carried out because the hardware can not wait for the vertical blank."},
    {DDERR_NOZBUFFERHW, "Operation could not be carried out because the hardware has no support for Z-buffers."},
    {DDERR_NOZOVERLAYHW, "Operation could not be carried out because the hardware can not order overlays by Z."},
    {DDERR_OUTOFCAPS, "The hardware the operation needs is already in use."},
    {DDERR_OUTOFVIDEOMEMORY, "DirectDraw does not have enough memory to perform the operation."},
    {DDERR_OVERLAYCANTCLIP, "The hardware can not clip overlays."},
    {DDERR_OVERLAYCOLORKEYONLYONEACTIVE, "Only one color key can be active on an overlay at a time."},
    {DDERR_PALETTEBUSY, "Access to this palette is being refused because the palette is already locked by another thread."},
    {DDERR_COLORKEYNOTSET, "No source color key has been set for this surface."},
    {DDERR_SURFACEALREADYATTACHED, "The surface is already attached to the surface it was offered to."},
    {DDERR_SURFACEALREADYDEPENDENT, "The surface already depends on the surface it was to be made dependent on."},
    {DDERR_SURFACEBUSY, "Access to this surface is being refused because the surface is already locked by another thread."},
    {DDERR_SURFACEISOBSCURED, "Access to this surface is being refused because the surface is obscured."},
    {DDERR_SURFACELOST, "Access to this surface is being refused because the surface memory is gone. The DirectDrawSurface object representing this surface should have Restore called on it."},
    {DDERR_SURFACENOTATTACHED, "The requested surface is not attached."},
    {DDERR_TOOBIGHEIGHT, "The requested height is larger than DirectDraw can create."},
    {DDERR_TOOBIGSIZE, "The requested size is larger than DirectDraw can create."},
    {DDERR_TOOBIGWIDTH, "The requested width is larger than DirectDraw can create."},
    {DDERR_UNSUPPORTEDFORMAT, "The requested pixel format is not supported by DirectDraw."},
    {DDERR_UNSUPPORTEDMASK, "The color masks of the requested pixel format are not supported by DirectDraw."},
    {DDERR_VERTICALBLANKINPROGRESS, "The vertical blank is in progress."},
    {DDERR_WASSTILLDRAWING, "Informs DirectDraw that the previous Blt which is transfering information to or from this Surface is incomplete."},
    {DDERR_XALIGN, "The rectangle does not start on the horizontal boundary the hardware requires."},
    {DDERR_INVALIDDIRECTDRAWGUID, "The GUID passed to DirectDrawCreate does not name a DirectDraw driver."},
    {DDERR_DIRECTDRAWALREADYCREATED, "A DirectDraw object for this driver has already been created by this process."},
    {DDERR_NODIRECTDRAWHW, "A hardware-only DirectDraw object can not be created because the driver has no hardware."},
    {DDERR_PRIMARYSURFACEALREADYEXISTS, "This process has already created a primary surface."},
    {DDERR_NOEMULATION, "Software emulation is not available for this operation."},
    {DDERR_REGIONTOOSMALL, "The region passed to the clipper is too small."},
    {DDERR_CLIPPERISUSINGHWND, "A clip list can not be set on a clipper that is already following a window."},
    {DDERR_NOCLIPPERATTACHED, "No clipper is attached to this surface."},
    {DDERR_NOHWND, "The operation needs a window, and none has been given with the cooperative level."},
    {DDERR_HWNDSUBCLASSED, "DirectDraw can not restore its state because the window has been subclassed."},
    {DDERR_HWNDALREADYSET, "The window can not be changed while surfaces exist or the exclusive mode is held."},
    {DDERR_NOPALETTEATTACHED, "No palette is attached to this surface."},
    {DDERR_NOPALETTEHW, "Operation could not be carried out because there is no hardware support for 16- or 256-color palettes."},
    {DDERR_BLTFASTCANTCLIP, "A fast blit can not be done on a surface that has a clipper attached."},
    {DDERR_NOBLTHW, "Operation could not be carried out because there is no blitter hardware present or available."},
    {DDERR_NODDROPSHW, "Operation could not be carried out because there is no hardware for DirectDraw raster operations."},
    {DDERR_OVERLAYNOTVISIBLE, "The position of an overlay can not be read while the overlay is hidden."},
    {DDERR_NOOVERLAYDEST, "The position of an overlay can not be read before its destination has been set."},
    {DDERR_INVALIDPOSITION, "The position of the overlay on its destination is not valid."},
    {DDERR_NOTAOVERLAYSURFACE, "An overlay operation was asked of a surface that is not an overlay."},
    {DDERR_EXCLUSIVEMODEALREADYSET, "Another application already holds the exclusive mode."},
    {DDERR_NOTFLIPPABLE, "The surface is not part of a flipping chain and can not be flipped."},
    {DDERR_CANTDUPLICATE, "Primary surfaces and surfaces created with them can not be duplicated."},
    {DDERR_NOTLOCKED, "The surface can not be unlocked because it is not locked."},
    {DDERR_CANTCREATEDC, "No device context could be made for this surface."},
    {DDERR_NODC, "No device context has been made for this surface."},
    {DDERR_WRONGMODE, "The surface was created in another display mode and can not be restored in this one."},
    {DDERR_IMPLICITLYCREATED, "The surface was created together with another one and can not be restored on its own."},
    {DDERR_NOTPALETTIZED, "The surface is not palettized, so no palette can be used with it."},
    {DDERR_UNSUPPORTEDMODE, "The FourCC format requested is not supported by DirectDraw. "},
    {DDERR_NOMIPMAPHW, "Operation could not be carried out because there is no mipmapping hardware present or available."},

    TARVEX_D3D_ROW(D3DERR_BADMINORVERSION),
    TARVEX_D3D_ROW(D3DERR_INVALID_DEVICE),
    TARVEX_D3D_ROW(D3DERR_INITFAILED),
    TARVEX_D3D_ROW(D3DERR_DEVICEAGGREGATED),
    TARVEX_D3D_ROW(D3DERR_EXECUTE_CREATE_FAILED),
    TARVEX_D3D_ROW(D3DERR_EXECUTE_DESTROY_FAILED),
    TARVEX_D3D_ROW(D3DERR_EXECUTE_LOCK_FAILED),
    TARVEX_D3D_ROW(D3DERR_EXECUTE_UNLOCK_FAILED),
    TARVEX_D3D_ROW(D3DERR_EXECUTE_LOCKED),
    TARVEX_D3D_ROW(D3DERR_EXECUTE_NOT_LOCKED),
    TARVEX_D3D_ROW(D3DERR_EXECUTE_FAILED),
    TARVEX_D3D_ROW(D3DERR_EXECUTE_CLIPPED_FAILED),
    TARVEX_D3D_ROW(D3DERR_TEXTURE_NO_SUPPORT),
    TARVEX_D3D_ROW(D3DERR_TEXTURE_CREATE_FAILED),
    TARVEX_D3D_ROW(D3DERR_TEXTURE_DESTROY_FAILED),
    TARVEX_D3D_ROW(D3DERR_TEXTURE_LOCK_FAILED),
    TARVEX_D3D_ROW(D3DERR_TEXTURE_UNLOCK_FAILED),
    TARVEX_D3D_ROW(D3DERR_TEXTURE_LOAD_FAILED),
    TARVEX_D3D_ROW(D3DERR_TEXTURE_SWAP_FAILED),
    TARVEX_D3D_ROW(D3DERR_TEXTURE_LOCKED),
    TARVEX_D3D_ROW(D3DERR_TEXTURE_NOT_LOCKED),
    TARVEX_D3D_ROW(D3DERR_TEXTURE_GETSURF_FAILED),
    TARVEX_D3D_ROW(D3DERR_MATRIX_CREATE_FAILED),
    TARVEX_D3D_ROW(D3DERR_MATRIX_DESTROY_FAILED),
    TARVEX_D3D_ROW(D3DERR_MATRIX_SETDATA_FAILED),
    TARVEX_D3D_ROW(D3DERR_MATRIX_GETDATA_FAILED),
    TARVEX_D3D_ROW(D3DERR_SETVIEWPORTDATA_FAILED),
    TARVEX_D3D_ROW(D3DERR_INVALIDCURRENTVIEWPORT),
    TARVEX_D3D_ROW(D3DERR_INVALIDPRIMITIVETYPE),
    TARVEX_D3D_ROW(D3DERR_INVALIDVERTEXTYPE),
    TARVEX_D3D_ROW(D3DERR_TEXTURE_BADSIZE),
    TARVEX_D3D_ROW(D3DERR_INVALIDRAMPTEXTURE),
    TARVEX_D3D_ROW(D3DERR_MATERIAL_CREATE_FAILED),
    TARVEX_D3D_ROW(D3DERR_MATERIAL_DESTROY_FAILED),
    TARVEX_D3D_ROW(D3DERR_MATERIAL_SETDATA_FAILED),
    TARVEX_D3D_ROW(D3DERR_MATERIAL_GETDATA_FAILED),
    TARVEX_D3D_ROW(D3DERR_INVALIDPALETTE),
    TARVEX_D3D_ROW(D3DERR_ZBUFF_NEEDS_SYSTEMMEMORY),
    TARVEX_D3D_ROW(D3DERR_ZBUFF_NEEDS_VIDEOMEMORY),
    TARVEX_D3D_ROW(D3DERR_SURFACENOTINVIDMEM),
    TARVEX_D3D_ROW(D3DERR_LIGHT_SET_FAILED),
    TARVEX_D3D_ROW(D3DERR_LIGHTHASVIEWPORT),
    TARVEX_D3D_ROW(D3DERR_LIGHTNOTINTHISVIEWPORT),
    TARVEX_D3D_ROW(D3DERR_SCENE_IN_SCENE),
    TARVEX_D3D_ROW(D3DERR_SCENE_NOT_IN_SCENE),
    TARVEX_D3D_ROW(D3DERR_SCENE_BEGIN_FAILED),
    TARVEX_D3D_ROW(D3DERR_SCENE_END_FAILED),
    TARVEX_D3D_ROW(D3DERR_INBEGIN),
    TARVEX_D3D_ROW(D3DERR_NOTINBEGIN),
    TARVEX_D3D_ROW(D3DERR_NOVIEWPORTS),
    TARVEX_D3D_ROW(D3DERR_VIEWPORTDATANOTSET),
    TARVEX_D3D_ROW(D3DERR_VIEWPORTHASNODEVICE),
    TARVEX_D3D_ROW(D3DERR_NOCURRENTVIEWPORT),
};

#undef TARVEX_D3D_ROW

// Taken from the array itself, so the count handed out by ErrorTextTable follows the table when
// rows change.
constexpr int ErrorTextCount = static_cast<int>(sizeof ErrorTexts / sizeof ErrorTexts[0]);
// The terms are the general, DirectDraw and Direct3D rows in table order. Adding or removing a row
// stops the build until its term is changed, which catches a row lost by accident.
static_assert(ErrorTextCount == 5 + 88 + 53, "the table holds 146 rows");

// A static inside the function is built on first use, so the observer can be set even while other
// files' globals are still being initialised. The returned reference lets SetMessageBoxObserver
// assign to the same object that ErrorMessageBox reads. It starts empty, meaning no observer.
std::function<void(const char*, const char*)>& Observer() {
  static std::function<void(const char*, const char*)> observer;
  return observer;
}

// printf-style formatting into a buffer of `size` bytes, cut so that "\r\n"
// and the terminator always fit after it.
void FormatWithLineEnd(char* buffer, std::size_t size, const char* format, va_list args) {
  // Zeroing leaves a valid empty string if formatting fails before it writes anything. It also
  // defines the bytes after the terminator, which D3DAppISetErrorString copies along with the
  // text.
  std::memset(buffer, 0, size);
  // The limit counts the terminator, so at most size - 3 characters are kept. With size 16 a long
  // message is cut to 13 characters at 0-12, then '\r' goes to 13, '\n' to 14 and the terminator
  // to 15, the last byte. An empty message still takes 3 bytes, so size must be at least 3.
  std::vsnprintf(buffer, size - 2, format, args);
  // Measured rather than taken from vsnprintf's result, which for a cut message is the full uncut
  // length and would put the line end past the buffer.
  const std::size_t length = std::strlen(buffer);
  buffer[length] = '\r';
  buffer[length + 1] = '\n';
  buffer[length + 2] = '\0';
}

}  // namespace

// Compares the codes in table order, so if two constants share a value the earlier row supplies
// the text. The result is never null and points to a string literal, so callers may keep it and
// must not free it.
const char* D3DAppErrorToString(HRESULT error) {
  for (const ErrorTextRow& row : ErrorTexts) {
    if (row.code == error) return row.text;
  }
  // The number is not part of this text, so a caller that needs to identify an unlisted code has
  // to log the value itself.
  return "Unrecognized error value.";
}

const ErrorTextRow* ErrorTextTable(int* count) {
  // A null count is accepted, but no row marks the end of the table, so a caller that walks the
  // rows needs the count.
  if (count != nullptr) *count = ErrorTextCount;
  return ErrorTexts;
}

void D3DAppISetErrorString(const char* format, ...) {
  // Formatting goes to a local buffer first, so LastErrorString may itself be an argument, for
  // example to add context to the previous message. Writing straight into it would clear that
  // argument before it is read.
  char text[LastErrorStringSize];
  va_list args;
  va_start(args, format);
  FormatWithLineEnd(text, sizeof text, format, args);
  va_end(args);
  // Both arrays have the same size, so the copy brings the terminator and the zeroed tail and
  // leaves nothing of a longer earlier message.
  std::memcpy(LastErrorString, text, sizeof LastErrorString);
  DebugLog("%s", LastErrorString);
}

// Hands out the live buffer, not a copy: the next D3DAppISetErrorString changes the text behind
// the pointer.
const char* D3DAppGetLastErrorString() { return LastErrorString; }

// The stored text stays in place, so a second call shows it again. A stored message already has
// its line end and ErrorMessageBox adds another, so unless it is cut to fit, the box's text ends
// in two.
void AppReportLastError() {
  // The stored text is shown as it stands: a '%' in it is not a format.
  ErrorMessageBox("%s", LastErrorString);
}

// Returns only after the user has closed the box. Log, observer and box all use one formatting
// pass, and LastErrorString is not changed. The log's length, strlen less 2, cannot go negative,
// because even an empty message is formatted to "\r\n".
void ErrorMessageBox(const char* format, ...) {
  char text[ErrorMessageSize];
  va_list args;
  va_start(args, format);
  FormatWithLineEnd(text, sizeof text, format, args);
  va_end(args);
  // The box's text also goes to the log (without the box's own line end), so
  // that a run without a display still tells what the user was shown.
  DebugLog("%.*s\n", static_cast<int>(std::strlen(text) - 2), text);
  // Set before the observer and the box and undone after the box closes, because MessageBoxA runs
  // its own message loop and keeps dispatching messages to the thread's windows meanwhile. A
  // return added in between would leave AppPause(1) without its AppPause(0).
  AppPause(1);
  // Calling an empty std::function throws, hence the test. The observer runs before the box opens,
  // so it gets the text without waiting for the user; that text includes the final "\r\n".
  if (Observer()) Observer()(text, "Tarvex");
  // With no owner window the box can appear before a game window exists.
  MessageBoxA(nullptr, text, "Tarvex", MB_OK);
  AppPause(0);
}

// The result is not tested, so DD_OK is logged as "No error." and the caller decides what counts
// as failed. With "Flip" and DDERR_NOTFLIPPABLE the log gets "Flip - The surface is not part of a
// flipping chain and can not be flipped." LastErrorString is left alone.
void LogFailedCall(const char* callText, HRESULT result) {
  DebugLog("%s - %s", callText, D3DAppErrorToString(result));
}

// Replaces the earlier observer; an empty function removes it. The text passed to it lives in
// ErrorMessageBox's local array, so an observer that keeps it must copy it. It must not throw, as
// that would skip the box and the closing AppPause(0).
void SetMessageBoxObserver(std::function<void(const char* text, const char* caption)> observer) {
  Observer() = std::move(observer);
}

}  // namespace tarvex
