// The version numbers of both programs, in one place. Included by the resource scripts
// (plugin/Tarvisk.rc, editor/TarviskGui.rc) and by C++ alike, so it holds plain defines only.
#pragma once

// FILEVERSION and PRODUCTVERSION of both version resources: 0.2.0.0.
#define TARVISK_VERSION_NUMBERS 0, 2, 0, 0

// The version texts as the resources show them. The plug-in and the editor write the file version
// differently; the product version is the same for both.
#define TARVISK_PLUGIN_FILE_VERSION_TEXT "0.2.0.0"
#define TARVISK_EDITOR_FILE_VERSION_TEXT "0.02.0.0"
#define TARVISK_PRODUCT_VERSION_TEXT "0.02.0000"

// What the plug-in tells the mail client when asked for its version.
#define TARVISK_PLUGIN_VERSION_TEXT "0.02.00"

// Both resources are Spanish (Spain, modern sort) in the Western European code page.
#define TARVISK_VERSION_LANGUAGE 0x0C0A
#define TARVISK_VERSION_CODEPAGE 1252
#define TARVISK_VERSION_BLOCK "0C0A04E4"
