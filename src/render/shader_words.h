#pragma once
// The words of the shader scripts and the values they stand for.

#include <cstddef>
#include <cstdint>

struct ShaderWord {
    const char* word;
    uint32_t value;
};

struct ShaderWordList {
    const ShaderWord* words;
    size_t count;
};

// The value of word in the list; false (value untouched) for a word outside it or null.
bool LookUpShaderWord(const ShaderWordList& list, const char* word, uint32_t* value);

extern const ShaderWordList kPriorityWords;
extern const ShaderWordList kBlendWords;
extern const ShaderWordList kOperationWords;
extern const ShaderWordList kArgumentWords;
extern const ShaderWordList kMipWords;
extern const ShaderWordList kTexGenWords;
extern const ShaderWordList kCullWords;
extern const ShaderWordList kFillWords;
extern const ShaderWordList kShadeWords;
extern const ShaderWordList kZCompareWords;
extern const ShaderWordList kWaveTypeWords;

// Every list above, for the reference pages and their check.
extern const ShaderWordList* const kShaderWordLists[];
extern const size_t kShaderWordListCount;
