// Names typed into the file-name box, and what a dialog must hand back for
// them: the same table runs through Wine's dialog and the terminal dialog.
#pragma once

struct TypedName {
    const char *typed;
    const char *file;      // the file chosen
    int extension;         // nFileExtension - nFileOffset; -1: no extension (0)
    bool wine_differs;     // by design: Wine does not try the default extension
};

inline const TypedName typed_names[] = {
    {"notes.txt", "notes.txt", 6, false},
    {"README", "README", -1, false},
    {"a.b.c", "a.b.c", 4, false},
    {".profile", ".profile", 1, false},
    {"my.file name", "my.file name", -1, false},
    {"x.ext", "x.ext", 2, false},
    {"notes", "notes.txt", 6, true},
};

// The files the table needs.
inline const char *const typed_name_files[] = {"notes.txt", "README", "a.b.c", ".profile", "my.file name", "x.ext"};
