/*
 * Checks how font directories are gathered from an environment and its configuration files, and
 * how those directories are then indexed by font key. The gathering tests pass a reader built from
 * maps, so their result depends on the given environment and texts and not on the machine's own
 * configuration. The result is an ordered list: directories from the environment come first, then
 * a fixed set, then those named by configuration, which is why many checks look just at the last
 * element. Tests of the file reader and the directory scan build real trees under the temporary
 * directory and remove them at the end. The last test changes the process environment and has to
 * restore it.
 */
#include "vorn/fonts/font_directories.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>

namespace vorn::fonts {
namespace {

using Paths = std::vector<std::filesystem::path>;

// A reader over in-memory files and directories.
ConfigReader fake(std::map<std::string, std::string> files, std::map<std::string, Paths> dirs = {}) {
  // The maps are moved into the lambda, so the reader stays valid after this function's arguments
  // are gone. Lookup is by the exact path string: a path spelled differently from its key, such as
  // with a doubled slash, comes back as unreadable, just like a missing file.
  return [files = std::move(files), dirs = std::move(dirs)](const std::filesystem::path& p) -> ConfigSource {
    if (const auto it = files.find(p.string()); it != files.end()) return ConfigSource::File{it->second};
    if (const auto it = dirs.find(p.string()); it != dirs.end()) return ConfigSource::Directory{it->second};
    return ConfigSource::Unreadable{};
  };
}

// Order matters here, as whole lists are compared with it. When configuration adds nothing, the
// last of these is also the last element of the result.
const Paths kFixed{"/usr/local/share/fonts", "/usr/share/fonts", "/run/host/fonts", "/run/host/local-fonts",
                   "/run/host/user-fonts"};

TEST(FontDirectories, HomeOnly) {
  FontEnvironment env;
  env.home = "/home/u";
  // With no XDG_DATA_HOME set, the data directory falls back to .local/share under home.
  Paths want{"/home/u/.local/share/fonts", "/home/u/.fonts"};
  want.insert(want.end(), kFixed.begin(), kFixed.end());
  EXPECT_EQ(font_directories(env, fake({})), want);
}

TEST(FontDirectories, DataDirsAreFilteredAndDeduplicated) {
  FontEnvironment env;
  // Split at the colons this gives "rel", "/opt/share", an empty part and "/opt/share/". The
  // relative and empty parts are dropped, and the last names the same directory as the second, so
  // one entry is left.
  env.xdg_data_dirs = "rel:/opt/share::/opt/share/";
  Paths want{"/opt/share/fonts"};
  want.insert(want.end(), kFixed.begin(), kFixed.end());
  EXPECT_EQ(font_directories(env, fake({})), want);
  FontEnvironment relative;
  relative.xdg_data_home = "rel";
  // The relative data home is dropped and there is no home to fall back on, so the fixed
  // directories start the list.
  EXPECT_EQ(font_directories(relative, fake({})).front(), "/usr/local/share/fonts");
}

TEST(FontDirectories, ConfigDirElementsAndPrefixes) {
  FontEnvironment env;
  env.home = "/home/u";
  // Seven "dir" elements and includes are written here, but the unprefixed relative path, the
  // commented one and the blank one give nothing. Blanks around a path are trimmed and its entity
  // decoded, so "  /a&amp;b  " becomes "/a&b". The include is resolved against /etc/fonts, where
  // this file lies.
  const std::string conf =
      "<fontconfig><dir prefix=\"xdg\">myfonts</dir><dir>~/other</dir><dir>relative</dir>"
      "<!-- <dir>/commented</dir> --><dir>  /a&amp;b  </dir><dir>   </dir>"
      "<include ignore_missing=\"yes\">conf.d</include></fontconfig>";
  // Single quotes serve as well as double ones, and no enclosing root element is needed. The path
  // is taken from the directory of this file, giving /etc/fonts/conf.d/sub.
  const std::string local = "<dir prefix='relative'>sub</dir>";
  const auto dirs = font_directories(
      env, fake({{"/etc/fonts/fonts.conf", conf}, {"/etc/fonts/conf.d/10-a.conf", local}},
                {{"/etc/fonts/conf.d", {"/etc/fonts/conf.d/10-a.conf"}}}));
  // Three directories come from the main file and one from the included file, in the order they
  // are met.
  const Paths tail(dirs.end() - 4, dirs.end());
  EXPECT_EQ(tail, (Paths{"/home/u/.local/share/myfonts", "/home/u/other", "/a&b", "/etc/fonts/conf.d/sub"}));
}

// Where the main config file is looked for, an include with the xdg prefix,
// and a "dir" of a lone tilde, which is home itself.
TEST(FontDirectories, MainConfigFileAndHomeExpansion) {
  struct Case {
    const char* what;
    FontEnvironment env;
    std::map<std::string, std::string> files;
    // Expected final element of the result. Configured directories come after the fixed ones, so
    // it tells which file was really read.
    std::filesystem::path last;
  };
  FontEnvironment home;
  home.home = "/home/u";
  FontEnvironment tilde_file = home;
  tilde_file.fontconfig_file = "~/my.conf";
  FontEnvironment relative_file;
  // The fake reader has no /a/my.conf, so the search has to go on to /b, and it must stop there
  // before reaching /etc/fonts.
  relative_file.fontconfig_path = "/a:/b";
  relative_file.fontconfig_file = "my.conf";
  FontEnvironment config_home = home;
  config_home.xdg_config_home = "/cfg";
  FontEnvironment relative_path_entry;
  // The matching case does supply "rel/my.conf", so a search that accepted the relative entry
  // would find it and end in /from-rel.
  relative_path_entry.fontconfig_path = "rel:/b";
  relative_path_entry.fontconfig_file = "my.conf";
  FontEnvironment root_file;
  root_file.fontconfig_file = "/top.conf";
  // Where several files could match, each names a different directory, so a wrong choice shows up
  // in the failure as the path it led to.
  const Case cases[] = {
      {"a relative config directory is skipped", relative_path_entry,
       {{"rel/my.conf", "<dir>/from-rel</dir>"}, {"/b/my.conf", "<dir>/from-b</dir>"}}, "/from-b"},
      {"relative to a file at the root", root_file, {{"/top.conf", "<dir prefix=\"relative\">sub</dir>"}}, "/sub"},
      {"a lone tilde", home, {{"/etc/fonts/fonts.conf", "<dir>~</dir>"}}, "/home/u"},
      {"main file under home", tilde_file, {{"/home/u/my.conf", "<dir>/from-home</dir>"}}, "/from-home"},
      {"first readable config directory", relative_file,
       {{"/b/my.conf", "<dir>/from-b</dir>"}, {"/etc/fonts/my.conf", "<dir>/from-etc</dir>"}}, "/from-b"},
      {"include with the xdg prefix", home,
       {{"/etc/fonts/fonts.conf", "<include prefix=\"xdg\">fontconfig/fonts.conf</include>"},
        {"/home/u/.config/fontconfig/fonts.conf", "<dir>/from-xdg</dir>"}},
       "/from-xdg"},
      {"include with the xdg prefix under XDG_CONFIG_HOME", config_home,
       {{"/etc/fonts/fonts.conf", "<include prefix=\"xdg\">fontconfig/fonts.conf</include>"},
        {"/home/u/.config/fontconfig/fonts.conf", "<dir>/from-home-config</dir>"},
        {"/cfg/fontconfig/fonts.conf", "<dir>/from-cfg</dir>"}},
       "/from-cfg"},
      {"include relative to the including file", home,
       {{"/etc/fonts/fonts.conf", "<include>/opt/c/a.conf</include>"},
        {"/opt/c/a.conf", "<include prefix=\"relative\">b.conf</include>"},
        {"/opt/c/b.conf", "<dir>/from-opt</dir>"},
        {"/etc/fonts/b.conf", "<dir>/from-etc</dir>"}},
       "/from-opt"},
  };
  for (const Case& c : cases) EXPECT_EQ(font_directories(c.env, fake(c.files)).back(), c.last) << c.what;
  // Without a home, the tilde gives nothing.
  EXPECT_EQ(font_directories({}, fake({{"/etc/fonts/fonts.conf", "<dir>~/x</dir>"}})).back(), kFixed.back());
}

TEST(FontDirectories, IncludeCyclesAndDepth) {
  // The file includes itself before its "dir" element. Reaching /x shows that the cycle is cut and
  // that the rest of the file is still read.
  FontEnvironment env;
  const auto self = font_directories(env, fake({{"/etc/fonts/fonts.conf", "<include>fonts.conf</include><dir>/x</dir>"}}));
  EXPECT_EQ(self.back(), "/x");
  std::map<std::string, std::string> chain;
  // File i names /d<i> and then includes file i+1, so the last directory marks the deepest file
  // read. Seven files exist, but the result ends at /d4: the main file and four levels of includes
  // are followed, and files 5 and 6 are not.
  for (int i = 0; i < 7; ++i)
    chain["/etc/fonts/" + (i == 0 ? std::string("fonts.conf") : std::to_string(i) + ".conf")] =
        "<dir>/d" + std::to_string(i) + "</dir><include>" + std::to_string(i + 1) + ".conf</include>";
  const auto deep = font_directories(env, fake(chain));
  EXPECT_EQ(deep.back(), "/d4");
  // Includes with the xdg prefix count towards the same depth.
  FontEnvironment xdg;
  // Each xdg include resolves to /cfg, so 1.conf is sought as /cfg/1.conf and not beside the main
  // file.
  xdg.xdg_config_home = "/cfg";
  std::map<std::string, std::string> xdg_chain;
  for (int i = 0; i < 7; ++i)
    xdg_chain[i == 0 ? std::string("/etc/fonts/fonts.conf") : "/cfg/" + std::to_string(i) + ".conf"] =
        "<dir>/x" + std::to_string(i) + "</dir><include prefix=\"xdg\">" + std::to_string(i + 1) + ".conf</include>";
  EXPECT_EQ(font_directories(xdg, fake(xdg_chain)).back(), "/x4");
}

TEST(FontDirectories, ConfigScannerIsTolerant) {
  // The self-closing "dir" and the one with a space after "<" give no entry. An unquoted prefix is
  // discarded but its element is kept, which leaves "z" and the include.
  const auto entries = scan_config_entries("<dir/>x</dir> < dir>y</dir><dir prefix=bad>z</dir><include>&lt;amp;</include>");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].text, "z");
  EXPECT_FALSE(entries[0].prefix.has_value());
  EXPECT_EQ(entries[1].text, "<amp;");
  // A value whose quote is never closed gives no prefix.
  const auto unclosed = scan_config_entries("<dir prefix=\"xdg>z</dir>");
  ASSERT_EQ(unclosed.size(), 1u);
  EXPECT_EQ(unclosed[0].text, "z");
  EXPECT_FALSE(unclosed[0].prefix.has_value());
  // "&amp;" is replaced last, so an escaped "&lt;" stays "&lt;".
  EXPECT_EQ(scan_config_entries("<dir>/a&amp;lt;b&quot;&apos;&gt;</dir>").at(0).text, "/a&lt;b\"'>");
  // A comment that is never closed runs to the end of the text, so "b" is not an entry.
  EXPECT_EQ(scan_config_entries("<dir>a</dir><!-- unterminated <dir>b</dir>").size(), 1u);
  // A stray empty tag ends at its own '>' and hides none of the entries after it.
  EXPECT_EQ(scan_config_entries("<><dir>/x</dir>").size(), 1u);
  // A byte that is not UTF-8 belongs to the element name, which then names no entry.
  const auto bad_name = scan_config_entries("<dir\xff>/x</dir><dir>/y</dir>");
  ASSERT_EQ(bad_name.size(), 1u);
  EXPECT_EQ(bad_name[0].text, "/y");
  EXPECT_TRUE(is_config_file_name("20-fonts.conf"));
  // A name must start with a digit, and the ".conf" ending is matched with its case.
  EXPECT_FALSE(is_config_file_name("fonts.conf"));
  EXPECT_FALSE(is_config_file_name("20-fonts.CONF"));
  EXPECT_TRUE(font_paths_equal("/usr/share/fonts/", "/usr//share/./fonts"));
}

TEST(FontDirectories, ScanIndexesFontFilesByKey) {
  // The process id keeps concurrent runs apart; the removal below clears anything left by an
  // earlier process with the same id.
  const auto root = std::filesystem::temp_directory_path() / ("vorn_fonts_scan_" + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "a");
  std::filesystem::create_directories(root / "b/sub");
  for (const auto& f : {root / "a/Serif.ttf", root / "b/serif.TTF", root / "b/sub/x.tar.ttf", root / "b/.ttf",
                        root / "b/font", root / "b/Mono.OTC", root / "a/Caf\xE9.ttf"})
    std::ofstream(f) << "x";
  // This link leads back to its own ancestor, so the scan has to finish despite the cycle and
  // without gaining keys.
  std::filesystem::create_directory_symlink(root / "b", root / "b/sub/loop");
  // Both directories hold a file with the key "serif". With false the file from the later
  // directory has the key; with true the one from the earlier directory has it.
  const auto clear = scan_font_directory({root / "a", root / "b"}, false);
  EXPECT_EQ(clear.at("serif"), root / "b/serif.TTF");
  const auto given = scan_font_directory({root / "a", root / "b"}, true);
  EXPECT_EQ(given.at("serif"), root / "a/Serif.ttf");
  // Just the last extension is removed, and the file lies in a subdirectory, so this also shows
  // that the scan descends.
  EXPECT_TRUE(given.contains("x.tar"));
  EXPECT_TRUE(given.contains("mono"));
  // A name that is not UTF-8 keys with the replacement character for the bad byte.
  EXPECT_TRUE(given.contains("caf\xEF\xBF\xBD"));
  // Seven files give four keys: the two serif files share one, while ".ttf" and "font" have no
  // font extension and are left out.
  EXPECT_EQ(given.size(), 4u);
  std::filesystem::remove_all(root);
}

TEST(FontDirectories, ConfigFileNamesInConfigDirectories) {
  struct Case {
    std::string name;
    bool config;
  };
  const Case cases[] = {{"20-fonts.conf", true}, {"1.conf", true},    {"fonts.conf", false},
                        {"README", false},       {".conf", false},    {"20-fonts.CONF", false},
                        {"20-fonts.conf~", false}, {"2\xff.conf", false}};
  for (const Case& c : cases) EXPECT_EQ(is_config_file_name(c.name), c.config) << c.name;
}

// The file-system reader: a configuration directory gives its config files in
// byte order of their names (also through a symbolic link), a file is read up
// to 1,048,576 bytes of UTF-8, and anything else is unreadable.
TEST(FontDirectories, FileSystemReaderSortsDirectoriesAndBoundsFiles) {
  const auto root = std::filesystem::temp_directory_path() / ("vorn_fonts_conf_" + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "conf.d");
  // Created in a scrambled order, so that no listing order of the file system
  // gives the sorted list by itself; byte order puts 100 before 11 and 5 last.
  std::vector<std::string> names;
  for (int i = 10; i < 22; ++i) names.push_back(std::to_string(i) + "-f.conf");
  names.push_back("100.conf");
  names.push_back("5.conf");
  // Each index from 0 to 13 must appear exactly once. A missing one would leave a name in the
  // expected list with no file behind it.
  for (const std::size_t k : {7u, 12u, 2u, 11u, 0u, 13u, 9u, 4u, 1u, 10u, 5u, 3u, 8u, 6u})
    std::ofstream(root / "conf.d" / names[k]) << "<dir>/x</dir>";
  for (const char* other : {"fonts.conf", "README", "20-x.CONF"}) std::ofstream(root / "conf.d" / other) << "x";
  std::filesystem::create_directory_symlink(root / "conf.d", root / "linked");
  std::sort(names.begin(), names.end());
  Paths sorted;
  for (const std::string& name : names) sorted.push_back(root / "conf.d" / name);
  // These guard the expected list itself. The '-' sorts before '0', so "10-f.conf" precedes
  // "100.conf".
  ASSERT_EQ(sorted.front().filename(), "10-f.conf");
  ASSERT_EQ(sorted[1].filename(), "100.conf");
  ASSERT_EQ(sorted.back().filename(), "5.conf");
  for (const auto& dir : {root / "conf.d", root / "linked"}) {
    const ConfigSource listed = read_config_source(dir);
    const auto* files = std::get_if<ConfigSource::Directory>(&listed.value);
    ASSERT_NE(files, nullptr) << dir;
    Paths got;
    // Paths listed through the link may be spelled with the link's name, so just the file names
    // are compared, set under the real directory.
    for (const auto& p : files->files) got.push_back(root / "conf.d" / p.filename());
    EXPECT_EQ(got, sorted) << dir;
  }

  const auto file = root / "big.conf";
  struct Case {
    const char* what;
    std::string content;
    bool readable;
  };
  const Case cases[] = {
      {"1,048,576 bytes", std::string(1048576, ' '), true},
      {"1,048,577 bytes", std::string(1048577, ' '), false},
      {"not UTF-8", "<dir>/caf\xE9</dir>", false},
      {"empty", "", true},
  };
  for (const Case& c : cases) {
    // The temporary stream is closed at the end of this statement, so the content is written out
    // before the file is read.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.content;
    const ConfigSource read = read_config_source(file);
    const auto* text = std::get_if<ConfigSource::File>(&read.value);
    EXPECT_EQ(text != nullptr, c.readable) << c.what;
    if (text != nullptr) {
      EXPECT_EQ(text->content.size(), c.content.size()) << c.what;
    }
  }
  EXPECT_TRUE(std::holds_alternative<ConfigSource::Unreadable>(read_config_source(root / "missing.conf").value));
  std::filesystem::remove_all(root);
}

TEST(FontDirectories, ScanStopsAfter20000Entries) {
  const auto root = std::filesystem::temp_directory_path() / ("vorn_fonts_cap_" + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "many");
  std::filesystem::create_directories(root / "last");
  // The font sits in the second directory, so the entries of the first are counted before it. They
  // count even though their names have no font extension, and the limit covers the whole scan, not
  // each directory.
  std::ofstream(root / "last/late.ttf") << "x";
  // 19,999 entries, then the font: the 20,000th entry is still indexed.
  for (int i = 0; i < 19999; ++i) std::ofstream(root / "many" / ("n" + std::to_string(i))).close();
  EXPECT_TRUE(scan_font_directory({root / "many", root / "last"}, true).contains("late"));
  // One entry more, and the font is the 20,001st.
  std::ofstream(root / "many/n19999").close();
  EXPECT_FALSE(scan_font_directory({root / "many", root / "last"}, true).contains("late"));
  std::filesystem::remove_all(root);
}

// The process environment: each of the six variables fills its own field, and
// a variable set to the empty text counts as unset. The variables are put back
// as they were afterwards.
TEST(FontDirectories, EnvironmentOfTheProcess) {
  const std::pair<const char*, std::optional<std::string> FontEnvironment::*> vars[] = {
      {"HOME", &FontEnvironment::home},
      {"XDG_DATA_HOME", &FontEnvironment::xdg_data_home},
      {"XDG_CONFIG_HOME", &FontEnvironment::xdg_config_home},
      {"XDG_DATA_DIRS", &FontEnvironment::xdg_data_dirs},
      {"FONTCONFIG_PATH", &FontEnvironment::fontconfig_path},
      {"FONTCONFIG_FILE", &FontEnvironment::fontconfig_file},
  };
  // Filled in the order of the table, since the restore loop pairs the two by index. The values
  // are copied because later setenv calls may invalidate what getenv returned.
  std::vector<std::optional<std::string>> saved;
  for (const auto& [name, field] : vars) {
    const char* v = std::getenv(name);
    saved.push_back(v ? std::optional<std::string>(v) : std::nullopt);
  }
  for (const auto& [name, field] : vars) ::setenv(name, (std::string("/value/of/") + name).c_str(), 1);
  const FontEnvironment set = FontEnvironment::from_process();
  // Each value contains the name of its own variable, so two swapped fields would be noticed.
  for (const auto& [name, field] : vars) EXPECT_EQ(set.*field, std::string("/value/of/") + name) << name;
  for (const auto& [name, field] : vars) ::setenv(name, "", 1);
  const FontEnvironment empty = FontEnvironment::from_process();
  for (const auto& [name, field] : vars) EXPECT_EQ(empty.*field, std::nullopt) << name;
  // The checks above are EXPECT, which carry on after a failure, so this loop is still reached; an
  // ASSERT would return early and leave the changed variables to later tests. A variable that was
  // unset is removed again, not left empty.
  for (std::size_t i = 0; i < std::size(vars); ++i) {
    if (saved[i]) ::setenv(vars[i].first, saved[i]->c_str(), 1);
    else ::unsetenv(vars[i].first);
  }
}

}  // namespace
}  // namespace vorn::fonts
