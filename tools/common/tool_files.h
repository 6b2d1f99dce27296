// The tools' files: inputs opened only when they are regular files, read to
// a bound; outputs written all or nothing, replacing only regular files and
// never an input.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bw {

// ---------------------------------------------------------------------------
// Inputs.

// Why an input cannot be read: it cannot be opened (detail: the system's
// reason), or it is not a regular file (detail: what it is, "a FIFO").
enum class InputProblem { None, CannotOpen, NotRegular };

struct InputFile {
    int fd = -1;
    InputProblem problem = InputProblem::None;
    std::string detail;
    // The size when opened.
    uint64_t size = 0;

    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();

    // Opens a regular file for reading. A FIFO, a device or a folder is
    // refused without waiting for a writer: it is looked at before the
    // open, and the open itself does not block.
    bool open(const std::string& path);
    // Reads from the start up to maxBytes bytes, and one more to tell
    // whether there are more; false with detail set when a read fails.
    bool read(size_t maxBytes, std::vector<uint8_t>& bytes, bool& moreThanMax);
    // "it is a FIFO, not a regular file" or the system's reason.
    std::string reason() const;
};

// A message as shown on a terminal: control characters (from the names and
// lines of input files) written as \xNN, so that none moves the cursor or
// sets the terminal's title.
std::string shownText(const std::string& text);

// What a file type is called in messages: "a directory", "a FIFO", ...
const char* fileKindName(mode_t mode);

// Reads a whole input of at most maxBytes bytes; what (e.g. "a scenario
// file") names it in the message when it is longer. On failure, error is one
// line: "cannot read PATH: ...".
bool readWholeInput(const std::string& path, size_t maxBytes, const char* what, std::vector<uint8_t>& bytes,
                    std::string& error);

// ---------------------------------------------------------------------------
// Outputs.
//
// Every output of a command is written to a temporary file beside its target
// and renamed onto the target only when all of them are complete. Any failure
// removes every temporary file and every folder made for the outputs, and
// puts back each target already replaced, so that the targets are as they
// were. An output replaces only a regular file (a symbolic link to one is
// written through: the file it names is replaced, the link stays), never one
// of the command's inputs, and two outputs may not go to one file.
//
// Messages are one line: "cannot write PATH: reason", PATH as given.
class OutputSet {
public:
    OutputSet();
    OutputSet(const OutputSet&) = delete;
    OutputSet& operator=(const OutputSet&) = delete;
    ~OutputSet();

    // An input of the command; `what` says what it is in a refusal, e.g.
    // "the map file, which this command reads".
    void addInput(const std::string& path, const std::string& what);
    // Checks an output against the inputs, the other outputs and what lies
    // at its path; `label` names it when a later output goes to the same
    // file ("the --csv table"). Returns its number, or -1 when refused.
    int plan(const std::string& path, const std::string& label, std::string& error);
    // Makes the output's temporary file.
    bool open(int output, std::string& error);
    // Appends bytes to an open output.
    bool write(int output, const void* data, size_t size, std::string& error);
    // plan, open and write in one, for an output whose bytes are all known.
    bool put(const std::string& path, const std::string& label, const std::vector<uint8_t>& bytes, std::string& error);
    // A folder for outputs: made, with any missing parents, if it does not
    // exist; what it made is removed again if the command fails.
    bool makeFolder(const std::string& path, std::string& error);
    // Flushes every output to the disk and renames them onto their targets.
    bool commit(std::string& error);
    // Removes every temporary file and every folder made. Also done when the
    // set is destroyed without a successful commit.
    void discard();

    // What a signal does before the tool ends: every set not yet committed
    // puts back what it replaced and removes its temporary files and the
    // folders it made.
    static void abandonAll();

    // The calls that put the files in place; a test may make them fail.
    int (*renameFile)(const char* from, const char* to);
    int (*linkFile)(const char* from, const char* to);

private:
    struct Output {
        std::string path;    // as given, for messages
        std::string target;  // the file replaced: the path, or what its link names
        std::string key;     // the target's real path, to find two outputs on one file
        std::string label;
        bool existed = false;
        mode_t mode = 0;     // permissions of the replaced file, kept
        std::string temp;
        std::string backup;  // a second name of the replaced file while the renames run
        int fd = -1;
        std::string pending;  // written bytes not yet handed to the system
        bool renamed = false;
    };
    struct Input {
        std::string path;
        std::string what;
        bool known = false;
        dev_t dev = 0;
        ino_t ino = 0;
    };

    bool flush(Output& o, std::string& error);
    bool finish(Output& o, std::string& error);
    bool keepBackup(Output& o, std::string& error);
    void rollBack();

    std::vector<Input> inputs_;
    std::vector<Output> outputs_;
    std::vector<std::string> madeFolders_;
    mode_t umask_ = 022;
    bool committed_ = false;
};

// SIGTERM, SIGINT, SIGHUP and SIGQUIT (a scheduler's time limit, Ctrl+C, a
// closed terminal) end the tool with exit code 128 + the signal, after
// OutputSet::abandonAll: nothing half-written is left behind. Called first
// in a tool's main, before any thread starts: the signals are blocked in
// every thread and taken by a watcher thread of their own.
void endToolsOnSignals();

}  // namespace bw
