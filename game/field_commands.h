// The commands that put a new field in place of the current one or change it
// whole (New, Open and the other ways a file comes in, Save As, the
// clipboard's Cut, Copy and Paste, Clear, Reset), the file path the game
// came from with the window's title, and the folder the file dialogs start
// in. They act on the view's game model and report through the view's
// prompts.
//
// The file commands (game/pattern_commands.cpp) and the clipboard and text
// formats (game/pattern_exchange.cpp).
#pragma once

#include "core/region_edit.h"
#include "patterns/text_pattern.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class CCmdUI;
class CChildView;
class CGameHost;
class CGameModel;
class CPlayfield;
struct CServices;

class CFieldCommands
{
public:
    CFieldCommands(CChildView& view, CGameModel& game, CGameHost& host, const CServices& services);

    // New: a new random game; the one it replaces becomes an undo step.
    void OnFileNew();
    // Open: the file dialog, then OpenPattern of the chosen file.
    void OnFileOpen();
    // Save As: the file dialog, then the pattern in the format of the chosen
    // name's extension; the game's file path stays.
    void OnFileSaveAs();
    // Loads the pattern file at `path`, in any of the formats read (JSON,
    // RLE, plaintext, Life 1.06); reports content problems itself, the file's
    // path as the report's informative line. A text pattern is placed on a
    // field as PlacePattern says, and the options take that field's size and
    // drawing mode. Throws CFileException when the file cannot be opened or
    // mapped. `path` may name a resource (":/patterns/..").
    void LoadPattern(const QString& path);
    // Opens `path` as File > Open does once a file is chosen: LoadPattern,
    // with every failure reported, the game it replaces an undo step; the game
    // goes on as it was after a failure. The way in of a dropped file, a
    // sample and the file named at start-up.
    void OpenPattern(const QString& path);

    // Pattern Info: the file the game is in, the field's size and topology,
    // the rule, the generation and population, and the notes of the file it
    // came from.
    void OnFilePatternInfo();
    // Copy puts the population on the clipboard as RLE text trimmed to the
    // live cells; Cut copies, then clears the field; Paste starts a game from
    // RLE, plaintext, Life 1.06 or JSON text as LoadPattern does from a file
    // (with no file path), and reports text in none of them, leaving the game
    // as it was.
    void OnEditCopy();
    void OnEditCut();
    // Paste on a field with cells floats the clipboard's pattern under the
    // mouse until a left click stamps it; a pattern larger than the field, or
    // a paste on an empty field, starts a new game as Paste as New Game does.
    void OnEditPaste();
    void OnEditPasteNewGame();
    // Copy and Cut want a live cell, Paste text on the clipboard; all three
    // a clipboard in the services.
    void OnUpdateEditCopy(CCmdUI* pCmdUI);
    void OnUpdateEditPaste(CCmdUI* pCmdUI);
    // Clear: every cell empty; undoable.
    void OnEditClear();
    // Reset: back to generation 0 of the game, stopped; undoable.
    void OnGameReset();

    // Before a way out that would discard a changed field: asks "Save the
    // changes to NAME?" and returns whether to go on (Save that saved, or
    // Discard); Cancel, or a save that was cancelled or failed, returns false
    // with everything as it was. An unchanged field goes on without a question.
    bool SaveModified();

    // The path of the pattern file the game came from; empty for a random
    // game.
    [[nodiscard]] QString FilePath() const;
    // Sets the game's file path; the window's title follows
    // ("glider.rle - Brimora", or "Brimora" without a file).
    void SetFilePath(const QString& path);
    // The file the user has the field in: the one last saved with Save As
    // since the field came in, else FilePath(). The title, the save prompt
    // and the next Save As name it; a restart still reloads FilePath().
    [[nodiscard]] QString DocumentPath() const;
    // A new field came in: it is in no saved file yet.
    void ForgetSavedPath();
    // Brings the title of the view's window in line with the file path (and
    // a '*' first while the field has changes of the user's).
    void UpdateWindowTitle();
    // The folder the file dialogs start in: the last one a file was chosen
    // in ("Settings/LastFolder"), empty when none was.
    [[nodiscard]] QString GetLastFolder() const;

private:
    // The game model's Replace with a file path in Qt's terms. A field read
    // from a pattern opens as its format asks: a text pattern with its live
    // cells framed, a .gameoflife file (and everything else) as the whole
    // field.
    void ReplacePlayfield(std::unique_ptr<CPlayfield> playfield, bool bDrawAsBitmap,
                          const QString& filePath, CPatternFormat format = CPatternFormat::Json);
    // Floats `block` under the mouse (or at the field's centre when the mouse
    // is elsewhere).
    void BeginFloatingPaste(CCellBlock block);
    // Stores the folder of a path chosen in a file dialog as the last one.
    void RememberFolder(const QString& chosenPath);
    // The notes a save writes: those of the file the game came from, while
    // it still comes from it; none for any other game.
    [[nodiscard]] CPatternNotes NotesToSave() const;

    CChildView& m_view;
    CGameModel& m_game;
    CGameHost& m_host;
    const CServices& m_services;
    // The notes of the last file opened, and its path.
    CPatternNotes m_loadedNotes;
    QString m_strNotesPath;
    // Where Save As last wrote the field; empty since a new field came in.
    QString m_strSavedPath;
};
