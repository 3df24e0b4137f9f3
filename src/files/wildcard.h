#pragma once
// The package listing's pattern test: '?' takes any character, '*' runs up to the next
// occurrence of the character that follows it, anything else must be equal (case counts).
// A name that ends first matches, so "*.txt" takes "a.txt" but not "a.b.txt", and "ab"
// matches "abc".
bool WildcardMatch(const char* name, const char* pattern);
