#pragma once
// The tagged text tree that scene files, shader scripts and the texts file are read into.
// The format knows only tags, strings and numbers; each reader decides which tags it wants.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

enum class MarkupKind : int32_t {
    Root = 0,
    Tag = 1,
    Int = 3,
    Float = 4,
    String = 5,
};

struct MarkupNode {
    MarkupKind kind = MarkupKind::Root;
    // One value cell, read according to kind: text for Tag (its name) and String, intValue
    // for Int, floatValue for Float. Root holds nothing.
    union {
        char* text;
        int32_t intValue;
        float floatValue;
        MarkupNode* up;  // only while the tree is being freed: the node this one hangs from
    };
    // Owned, in the order they stand in the text; only Root and Tag nodes have any.
    std::vector<std::unique_ptr<MarkupNode>> children;

    MarkupNode() : text(nullptr) {}
    ~MarkupNode();
    MarkupNode(const MarkupNode&) = delete;
    MarkupNode& operator=(const MarkupNode&) = delete;

    bool HoldsText() const { return kind == MarkupKind::Tag || kind == MarkupKind::String; }

    // True when this is a Tag whose name equals name byte for byte.
    bool IsTag(const char* name) const;
    // The first direct child that is a Tag named name, or null.
    MarkupNode* FindChild(const char* name) const;

private:
    static void FreeChildren(MarkupNode* top);
};

// A number node's value as the kind a reader wants. A number is an integer cell when written
// without a '.', so an author's "3" where a float belongs is taken as 3.0, and "2.0" where an
// integer belongs as 2 (a fraction is truncated toward zero, as reading its text as an integer
// would; beyond the 32-bit range it saturates). False (value untouched) for a string, a tag or
// the root: a word is no number.
bool NodeInt(const MarkupNode& node, int32_t* value);
bool NodeFloat(const MarkupNode& node, float* value);

// Decides which tags a filtered parse keeps, from the tag's name (length bytes, not terminated)
// and its depth (0 for a tag at the top level). A tag left out builds no nodes, nor does
// anything inside it, but its text is still checked, so the document is accepted or rejected
// exactly as by a full parse.
using MarkupTagFilter = bool (*)(const char* name, size_t length, size_t depth);

// Why the last LoadFile or Parse of a document failed.
enum class MarkupFailure : int32_t {
    None = 0,
    NotOpened,  // the file is not on the disk nor in a package
    NotRead,    // the file opened but could not be read whole
    Rejected,   // the text does not parse (or memory ran out)
};

class MarkupDocument {
public:
    MarkupDocument() = default;
    ~MarkupDocument() { Clear(); }
    MarkupDocument(const MarkupDocument&) = delete;
    MarkupDocument& operator=(const MarkupDocument&) = delete;

    // Reads a whole file through the FileSystem (disk first, then packages) and parses it.
    int LoadFile(const char* path);
    // The same, keeping only the tags that filter accepts (a reader that needs a few tags of a
    // large file skips building the rest).
    int LoadFile(const char* path, MarkupTagFilter filter);
    // Builds the tree from a zero-terminated text; 0 when every opened tag was closed, else -1
    // with no tree kept. A tree already held is freed first.
    int Parse(const char* text);
    int Parse(const char* text, MarkupTagFilter filter);
    // The invisible top node whose children are the top-level items; null when nothing parsed.
    MarkupNode* Root() const { return root_.get(); }
    void Clear() { root_.reset(); }
    // After a failed LoadFile or Parse: its kind, and a one-line reason naming the tag and line
    // where the text went wrong ("" after a success).
    MarkupFailure Failure() const { return failure_; }
    const char* FailureReason() const { return reason_; }

    // A reason fits a message line; tag names in it are cut to keep it so.
    static constexpr size_t kReasonSize = 192;

    // Items (tags, strings, numbers) one document may build. A node costs about 70 bytes, so a
    // text within the readers' 64 MB cap written as "1 1 1 ..." would otherwise take 2 GB;
    // 8 million hold a scene text of several hundred thousand triangles at about 560 MB.
    static constexpr size_t kMaxNodes = 8'000'000;
    // The limit a parse uses (kMaxNodes unless a test lowers it to show what happens past it).
    static void SetNodeLimit(size_t limit);

private:
    void Fail(MarkupFailure failure, const char* reason);
    // Parse, with running out of memory left to the caller as bad_alloc (what was built is freed).
    int ParseOrThrow(const char* text, MarkupTagFilter filter);

    std::unique_ptr<MarkupNode> root_;
    MarkupFailure failure_ = MarkupFailure::None;
    char reason_[kReasonSize] = {};
};
