// Names for files the user saves: one proposed from a material's name, and the extension of
// the chosen file type added where the user typed none.
#pragma once

#include <string>
#include <string_view>

namespace vorn {

// A file name (UTF-8) made of the material's name and extension (given with its dot, ".png"):
// characters that file systems refuse or that separate folders ('/', '\', ':', '*', '?', '"',
// '<', '>', '|' and control characters) become '_', spaces and dots at either end are
// dropped, and a name left empty becomes fallback. At most 200 bytes before the extension,
// cut between whole UTF-8 characters.
std::string proposedFileName(std::string_view materialName, std::string_view extension,
                             std::string_view fallback);

// path with extension (".csv") appended when its file name has no extension of its own; a
// name ending in a dot or starting with one ("notes.", ".profile") counts as having none, and
// so does one whose last dot is followed by anything but a few letters and digits with a letter
// among them ("water 1.5", "Carbon (density2.0g_cm3)").
std::string withExtension(std::string_view path, std::string_view extension);

// Why fileName (one name, UTF-8, no folder) cannot be a file that the lists show, said as the
// end of a sentence ("is too long: 300 bytes, at most 255"), or empty when it can: it must not
// be empty, begin with a dot (a hidden file; "." and ".." are folders), hold '/' or a control
// character, or be longer than the 255 bytes a file name has on common file systems.
std::string fileNameProblem(std::string_view fileName);

}  // namespace vorn
