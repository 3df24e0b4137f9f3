#pragma once
// The pages of the docs folder, built into the program so that `tessaly help` and the
// folder never disagree.

struct DocsPage {
    const char* file;  // the page's file name in docs/, e.g. "script.md"
    const char* text;  // its whole Markdown text
};

// Every page, ended by an entry with a null file.
extern const DocsPage kDocsPages[];

// The text of the page of that file name, or null.
const char* FindDocsPage(const char* file);
