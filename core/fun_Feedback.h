#pragma once
// The outside feedback library (Rellwick). It is looked up only in the
// program's own folder; when it or its export ShowForm is missing, nothing
// happens. The export is
//   extern "C" void ShowForm(void *ownerWindow, const char *textUtf8, int mode);
#include <QString>

// The library's file name in the program's folder.
inline const QString kFeedbackLibrary = QStringLiteral("libRellwick.so");

// Loads the library from the folder (absolute path only); true when loaded.
bool LoadFeedbackLibrary(const QString &folder);
void UnloadFeedbackLibrary();
bool IsFeedbackLibraryLoaded();
// Calls ShowForm when the library is loaded and exports it; mode 1 at
// start-up, 0 from "反馈信息".
void ShowFeedbackForm(void *ownerWindow, const QString &text, int mode);

// Keeps the library loaded for the life of the program.
class TFeedbackLibrary
{
public:
    explicit TFeedbackLibrary(const QString &folder) { LoadFeedbackLibrary(folder); }
    ~TFeedbackLibrary() { UnloadFeedbackLibrary(); }
    TFeedbackLibrary(const TFeedbackLibrary &) = delete;
    TFeedbackLibrary &operator=(const TFeedbackLibrary &) = delete;
};
