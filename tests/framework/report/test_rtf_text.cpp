#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include "framework/report/rtf_text.h"

namespace plenvu {
namespace {

TEST(RtfText, Table) {
  struct {
    const char* rtf;
    const char* text;
  } cases[] = {
      {R"({\rtf1\ansi\ansicpg1250{\fonttbl{\f0 Arial;}}{\colortbl;\red0\green0\blue0;}\f0\fs20 Ala ma kota\par})",
       "Ala ma kota\n"},
      {R"({\rtf1 Za\'bf\'f3\'b3\'e6 g\'ea\'9c\'b9\line jestem})", "Zażółć gęśą\njestem"},
      {R"({\rtf1{\*\generator Riched20;}a\tab b{\b pogrubione} c})", "a\tbpogrubione c"},
      {R"({\rtf1\uc1 cena 5\u8364? netto\u-3937?})", "cena 5€ netto\uF09F"},
      {R"({\rtf1 \{klamry\} i \\ uko\'9cnik})", "{klamry} i \\ ukośnik"},
      {R"({\rtf1 niedoko\'c)", "niedoko"},  // a cut escape
      {R"({\rtf1 }}}{{a)", "a"},             // unbalanced groups
      {"", ""},
  };
  for (auto& c : cases) EXPECT_EQ(RtfToText(c.rtf), c.text) << c.rtf;
}

TEST(RtfText, LoaderPicksTheForm) {
  QPlainTextEdit edit;
  LoadRichText(R"({\RTF1 tekst\par druga})", edit);
  EXPECT_EQ(edit.toPlainText(), "tekst\ndruga");
  LoadRichText(R"(zwykły {\b} tekst)", edit);
  EXPECT_EQ(edit.toPlainText(), R"(zwykły {\b} tekst)");
}

}  // namespace
}  // namespace plenvu
