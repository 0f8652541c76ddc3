/*
 * Gives the process a fontconfig configuration built from the XML text held here, so the system's
 * main configuration file need not be read. The text goes through fontconfig's parser into a new
 * configuration, the fonts in its folders are gathered, and the result is made the current one
 * that later fontconfig calls fall back on. That happens at most once per process, and is skipped
 * when the environment names a configuration. If a step of the building fails, nothing is
 * installed and fontconfig's own default stays in force. To spare the cost of that default, the
 * installing call has to come before the first use of fontconfig.
 */
#include "platform/ui/FontConfiguration.h"

#include <cstdlib>
#include <mutex>

namespace platform {
namespace {

// Fontconfig's own start reads /etc/fonts/fonts.conf and every file of its
// conf.d (here 34, most of them rules for families the app never names),
// then parses the files it offers but does not use (conf.avail) only to be
// able to list them: together about 20 million instructions and a hundred
// page faults, a few milliseconds of every process. This is the system's
// configuration as the app's text meets it, in the system's order: the
// same font and cache folders (so the same fonts and the caches the system
// built), the rules on hinting, antialiasing, the LCD filter, synthetic
// bold and slant and the bitmap fonts, the rules on the DejaVu families, the
// generic families Pango falls back through and emoji, and the user's and
// the machine's own files where the system includes them. Rules keyed on
// other family names (metric aliases, the classes of other scripts' and
// other makers' families) are left out: the app asks for DejaVu families
// only, and none of those names is in its patterns when the rules would
// apply. A test holds it to the system configuration's results.
constexpr const char kAppFontConfiguration[] = R"conf(<?xml version="1.0"?>
<fontconfig>
<dir>/usr/share/fonts</dir>
<dir>/usr/local/share/fonts</dir>
<dir prefix="xdg">fonts</dir>
<dir>~/.fonts</dir>
<selectfont>
  <rejectfont>
    <glob>*.dpkg-tmp</glob>
  </rejectfont>
</selectfont>
<selectfont>
  <rejectfont>
    <glob>*.dpkg-new</glob>
  </rejectfont>
</selectfont>
<cachedir>/var/cache/fontconfig</cachedir>
<cachedir prefix="xdg">fontconfig</cachedir>
<cachedir>~/.fontconfig</cachedir>
<config>
  <rescan>
    <int>30</int>
  </rescan>
</config>
<match target="pattern">
  <edit name="hintstyle" mode="append">
    <const>hintslight</const>
  </edit>
</match>
<match target="font">
  <test name="outline" compare="eq">
    <bool>false</bool>
  </test>
  <edit name="pixelsizefixupfactor" mode="assign">
    <divide>
      <name target="pattern">pixelsize</name>
      <name target="font">pixelsize</name>
    </divide>
  </edit>
</match>
<match target="font">
  <test name="outline" compare="eq">
    <bool>false</bool>
  </test>
  <test name="scalable" compare="eq">
    <bool>false</bool>
  </test>
  <test name="hinting" compare="eq">
    <bool>true</bool>
  </test>
  <edit name="scalingnotneeded" mode="assign">
    <and>
      <less>
        <name>pixelsizefixupfactor</name>
        <double>1.2</double>
      </less>
      <more>
        <name>pixelsizefixupfactor</name>
        <double>0.8</double>
      </more>
    </and>
  </edit>
</match>
<match target="font">
  <test name="scalingnotneeded" compare="eq">
    <bool>true</bool>
  </test>
  <edit name="pixelsizefixupfactor" mode="assign">
    <double>1.0</double>
  </edit>
</match>
<match target="font">
  <test name="outline" compare="eq">
    <bool>false</bool>
  </test>
  <test name="pixelsizefixupfactor" compare="not_eq">
    <double>1.0</double>
  </test>
  <edit name="matrix" mode="assign">
    <times>
      <name>matrix</name>
      <matrix>
        <name>pixelsizefixupfactor</name>
        <double>0</double>
        <double>0</double>
        <name>pixelsizefixupfactor</name>
      </matrix>
    </times>
  </edit>
  <edit name="size" mode="assign">
    <divide>
      <name>size</name>
      <name>pixelsizefixupfactor</name>
    </divide>
  </edit>
</match>
<match target="pattern">
  <edit name="antialias" mode="append">
    <bool>true</bool>
  </edit>
</match>
<match target="pattern">
  <edit mode="append" name="lcdfilter">
    <const>lcddefault</const>
  </edit>
</match>
<match target="font">
  <test name="family">
    <string>DejaVu LGC Sans Mono</string>
  </test>
  <test compare="less" name="pixelsize">
    <double>7.5</double>
  </test>
  <edit name="hinting">
    <bool>false</bool>
  </edit>
</match>
<match target="font">
  <test name="family">
    <string>DejaVu LGC Sans</string>
  </test>
  <test compare="less" name="pixelsize">
    <double>7.5</double>
  </test>
  <edit name="hinting">
    <bool>false</bool>
  </edit>
</match>
<match target="font">
  <test name="family">
    <string>DejaVu LGC Serif</string>
  </test>
  <test compare="less" name="pixelsize">
    <double>7.5</double>
  </test>
  <edit name="hinting">
    <bool>false</bool>
  </edit>
</match>
<match target="font">
  <test name="family">
    <string>DejaVu Sans Mono</string>
  </test>
  <test compare="less" name="pixelsize">
    <double>7.5</double>
  </test>
  <edit name="hinting">
    <bool>false</bool>
  </edit>
</match>
<match target="font">
  <test name="family">
    <string>DejaVu Sans</string>
  </test>
  <test compare="less" name="pixelsize">
    <double>7.5</double>
  </test>
  <edit name="hinting">
    <bool>false</bool>
  </edit>
</match>
<match target="font">
  <test name="family">
    <string>DejaVu Serif</string>
  </test>
  <test compare="less" name="pixelsize">
    <double>7.5</double>
  </test>
  <edit name="hinting">
    <bool>false</bool>
  </edit>
</match>
<match target="font">
  <test name="family" compare="eq" ignore-blanks="true">
    <string>Bitstream Vera Sans</string>
  </test>
  <test name="pixelsize" compare="less">
    <double>7.5</double>
  </test>
  <edit name="hinting">
    <bool>false</bool>
  </edit>
</match>
<match target="font">
  <test name="family" compare="eq" ignore-blanks="true">
    <string>Bitstream Vera Serif</string>
  </test>
  <test name="pixelsize" compare="less">
    <double>7.5</double>
  </test>
  <edit name="hinting">
    <bool>false</bool>
  </edit>
</match>
<match target="font">
  <test name="family" compare="eq" ignore-blanks="true">
    <string>Bitstream Vera Sans Mono</string>
  </test>
  <test name="pixelsize" compare="less">
    <double>7.5</double>
  </test>
  <edit name="hinting">
    <bool>false</bool>
  </edit>
</match>
<match>
  <test name="family">
    <string>emoji</string>
  </test>
  <edit name="lang" mode="prepend">
    <string>und-zsye</string>
  </edit>
</match>
<match>
  <test name="lang">
    <string>und-zsye</string>
  </test>
  <test qual="all" name="family" compare="not_eq">
    <string>emoji</string>
  </test>
  <edit name="family" mode="append" binding="strong">
    <string>emoji</string>
  </edit>
</match>
<match>
  <test name="lang">
    <string>und-zmth</string>
  </test>
  <test qual="all" name="family" compare="not_eq">
    <string>math</string>
  </test>
  <edit name="family" mode="append" binding="strong">
    <string>math</string>
  </edit>
</match>
<alias>
  <family>DejaVu Serif</family>
  <default>
    <family>serif</family>
  </default>
</alias>
<alias>
  <family>DejaVu Sans</family>
  <default>
    <family>sans-serif</family>
  </default>
</alias>
<alias>
  <family>DejaVu Sans Mono</family>
  <default>
    <family>monospace</family>
  </default>
</alias>
<match target="pattern">
  <test qual="any" name="spacing" compare="eq">
    <int>100</int>
  </test>
  <edit name="family" mode="prepend">
    <string>monospace</string>
  </edit>
</match>
<match target="pattern">
  <test qual="all" name="family" compare="not_eq">
    <string>sans-serif</string>
  </test>
  <test qual="all" name="family" compare="not_eq">
    <string>serif</string>
  </test>
  <test qual="all" name="family" compare="not_eq">
    <string>monospace</string>
  </test>
  <edit name="family" mode="append_last">
    <string>sans-serif</string>
  </edit>
</match>
<include ignore_missing="yes" prefix="xdg">fontconfig/conf.d</include>
<include ignore_missing="yes" prefix="xdg">fontconfig/fonts.conf</include>
<include ignore_missing="yes" deprecated="yes">~/.fonts.conf.d</include>
<include ignore_missing="yes" deprecated="yes">~/.fonts.conf</include>
<include ignore_missing="yes">/etc/fonts/local.conf</include>
<alias binding="same">
  <family>DejaVu Sans Mono</family>
  <accept>
    <family>DejaVu LGC Sans Mono</family>
  </accept>
</alias>
<alias>
  <family>DejaVu LGC Sans Mono</family>
  <default>
    <family>monospace</family>
  </default>
</alias>
<alias>
  <family>monospace</family>
  <prefer>
    <family>DejaVu LGC Sans Mono</family>
  </prefer>
</alias>
<alias binding="same">
  <family>DejaVu Sans</family>
  <accept>
    <family>DejaVu LGC Sans</family>
  </accept>
</alias>
<alias>
  <family>DejaVu LGC Sans</family>
  <default>
    <family>sans-serif</family>
  </default>
</alias>
<alias>
  <family>sans-serif</family>
  <prefer>
    <family>DejaVu LGC Sans</family>
  </prefer>
</alias>
<alias binding="same">
  <family>DejaVu Serif</family>
  <accept>
    <family>DejaVu LGC Serif</family>
  </accept>
</alias>
<alias>
  <family>DejaVu LGC Serif</family>
  <default>
    <family>serif</family>
  </default>
</alias>
<alias>
  <family>serif</family>
  <prefer>
    <family>DejaVu LGC Serif</family>
  </prefer>
</alias>
<match>
  <test name="lang">
    <string>und-zsye</string>
  </test>
  <test qual="all" name="color" compare="not_eq">
    <bool>true</bool>
  </test>
  <test qual="all" name="color" compare="not_eq">
    <bool>false</bool>
  </test>
  <edit name="color" mode="append">
    <bool>true</bool>
  </edit>
</match>
<alias binding="same">
  <family>emoji</family>
  <prefer>
    <family>Noto Color Emoji</family>
    <family>Apple Color Emoji</family>
    <family>Segoe UI Emoji</family>
    <family>Twitter Color Emoji</family>
    <family>EmojiOne Mozilla</family>
    <family>Emoji Two</family>
    <family>JoyPixels</family>
    <family>Emoji One</family>
    <family>Noto Emoji</family>
    <family>Android Emoji</family>
  </prefer>
</alias>
<alias binding="same">
  <family>math</family>
  <prefer>
    <family>XITS Math</family>
    <family>STIX Two Math</family>
    <family>Cambria Math</family>
    <family>Latin Modern Math</family>
    <family>Minion Math</family>
    <family>Lucida Math</family>
    <family>Asana Math</family>
  </prefer>
</alias>
<alias>
  <family>serif</family>
  <prefer>
    <family>Noto Serif</family>
    <family>DejaVu Serif</family>
    <family>Times New Roman</family>
    <family>Thorndale AMT</family>
    <family>Luxi Serif</family>
    <family>Nimbus Roman No9 L</family>
    <family>Nimbus Roman</family>
    <family>Times</family>
  </prefer>
</alias>
<alias>
  <family>sans-serif</family>
  <prefer>
    <family>Noto Sans</family>
    <family>DejaVu Sans</family>
    <family>Verdana</family>
    <family>Arial</family>
    <family>Albany AMT</family>
    <family>Luxi Sans</family>
    <family>Nimbus Sans L</family>
    <family>Nimbus Sans</family>
    <family>Helvetica</family>
    <family>Lucida Sans Unicode</family>
    <family>BPG Glaho International</family>
    <family>Tahoma</family>
  </prefer>
</alias>
<alias>
  <family>monospace</family>
  <prefer>
    <family>Noto Sans Mono</family>
    <family>DejaVu Sans Mono</family>
    <family>Inconsolata</family>
    <family>Andale Mono</family>
    <family>Courier New</family>
    <family>Cumberland AMT</family>
    <family>Luxi Mono</family>
    <family>Nimbus Mono L</family>
    <family>Nimbus Mono</family>
    <family>Nimbus Mono PS</family>
    <family>Courier</family>
  </prefer>
</alias>
<match target="scan">
  <test name="family" compare="eq" ignore-blanks="true">
    <string>Elham</string>
  </test>
  <edit name="foundry">
    <string>farsiweb</string>
  </edit>
</match>
<match target="scan">
  <test name="family" compare="eq" ignore-blanks="true">
    <string>Homa</string>
  </test>
  <edit name="foundry">
    <string>farsiweb</string>
  </edit>
</match>
<match target="scan">
  <test name="family" compare="eq" ignore-blanks="true">
    <string>Koodak</string>
  </test>
  <edit name="foundry">
    <string>farsiweb</string>
  </edit>
</match>
<match target="scan">
  <test name="family" compare="eq" ignore-blanks="true">
    <string>Nazli</string>
  </test>
  <edit name="foundry">
    <string>farsiweb</string>
  </edit>
</match>
<match target="scan">
  <test name="family" compare="eq" ignore-blanks="true">
    <string>Roya</string>
  </test>
  <edit name="foundry">
    <string>farsiweb</string>
  </edit>
</match>
<match target="scan">
  <test name="family" compare="eq" ignore-blanks="true">
    <string>Terafik</string>
  </test>
  <edit name="foundry">
    <string>farsiweb</string>
  </edit>
</match>
<match target="scan">
  <test name="family" compare="eq" ignore-blanks="true">
    <string>Titr</string>
  </test>
  <edit name="foundry">
    <string>farsiweb</string>
  </edit>
</match>
<match target="font">
  <test name="foundry">
    <string>TURNED-OFF</string>
  </test>
  <test name="foundry">
    <string>farsiweb</string>
  </test>
  <test name="slant">
    <const>roman</const>
  </test>
  <test target="pattern" name="slant" compare="not_eq">
    <const>roman</const>
  </test>
  <edit name="matrix" mode="assign">
    <times>
      <name>matrix</name>
      <matrix>
        <double>1</double>
        <double>-0.2</double>
        <double>0</double>
        <double>1</double>
      </matrix>
    </times>
  </edit>
  <edit name="slant" mode="assign">
    <const>oblique</const>
  </edit>
</match>
<match target="font">
  <test name="foundry">
    <string>farsiweb</string>
  </test>
  <edit name="autohint">
    <bool>false</bool>
  </edit>
  <edit name="hinting">
    <bool>false</bool>
  </edit>
  <edit name="embeddedbitmap">
    <bool>false</bool>
  </edit>
</match>
<alias>
  <family>serif</family>
  <accept>
    <family>Nazli</family>
    <family>Lotoos</family>
    <family>Mitra</family>
    <family>Ferdosi</family>
    <family>Badr</family>
    <family>Zar</family>
  </accept>
</alias>
<alias>
  <family>sans-serif</family>
  <accept>
    <family>Roya</family>
    <family>Koodak</family>
    <family>Terafik</family>
  </accept>
</alias>
<alias>
  <family>monospace</family>
  <accept>
    <family>Terafik</family>
  </accept>
</alias>
<match>
  <test name="family">
    <string>serif</string>
  </test>
  <test name="weight" compare="more_eq">
    <int>200</int>
  </test>
  <test name="size" compare="more_eq">
    <double>24</double>
  </test>
  <edit name="family" mode="prepend">
    <string>Titr</string>
  </edit>
</match>
<match>
  <test name="family">
    <string>sans-serif</string>
  </test>
  <test name="weight" compare="more_eq">
    <int>200</int>
  </test>
  <test name="size" compare="more_eq">
    <double>24</double>
  </test>
  <edit name="family" mode="prepend">
    <string>Titr</string>
  </edit>
</match>
<alias>
  <family>serif</family>
  <prefer>
    <family>Artsounk</family>
    <family>BPG UTF8 M</family>
    <family>Kinnari</family>
    <family>Norasi</family>
    <family>Frank Ruehl</family>
    <family>Dror</family>
    <family>JG LaoTimes</family>
    <family>Saysettha Unicode</family>
    <family>Pigiarniq</family>
    <family>B Davat</family>
    <family>B Compset</family>
    <family>Kacst-Qr</family>
    <family>Urdu Nastaliq Unicode</family>
    <family>Raghindi</family>
    <family>Mukti Narrow</family>
    <family>padmaa</family>
    <family>Hapax Berbère</family>
    <family>MS Mincho</family>
    <family>SimSun</family>
    <family>PMingLiu</family>
    <family>WenQuanYi Zen Hei</family>
    <family>WenQuanYi Bitmap Song</family>
    <family>AR PL ShanHeiSun Uni</family>
    <family>AR PL New Sung</family>
    <family>ZYSong18030</family>
    <family>HanyiSong</family>
    <family>MgOpen Canonica</family>
    <family>Sazanami Mincho</family>
    <family>IPAMonaMincho</family>
    <family>IPAMincho</family>
    <family>Kochi Mincho</family>
    <family>AR PL SungtiL GB</family>
    <family>AR PL Mingti2L Big5</family>
    <family>AR PL Zenkai Uni</family>
    <family>ＭＳ 明朝</family>
    <family>ZYSong18030</family>
    <family>NanumMyeongjo</family>
    <family>UnBatang</family>
    <family>Baekmuk Batang</family>
    <family>KacstQura</family>
    <family>Frank Ruehl CLM</family>
    <family>Lohit Bengali</family>
    <family>Lohit Gujarati</family>
    <family>Lohit Hindi</family>
    <family>Lohit Marathi</family>
    <family>Lohit Maithili</family>
    <family>Lohit Kashmiri</family>
    <family>Lohit Konkani</family>
    <family>Lohit Nepali</family>
    <family>Lohit Sindhi</family>
    <family>Lohit Punjabi</family>
    <family>Lohit Tamil</family>
    <family>Rachana</family>
    <family>Lohit Malayalam</family>
    <family>Lohit Kannada</family>
    <family>Lohit Telugu</family>
    <family>Lohit Oriya</family>
    <family>LKLUG</family>
  </prefer>
</alias>
<alias>
  <family>sans-serif</family>
  <prefer>
    <family>Nachlieli</family>
    <family>Lucida Sans Unicode</family>
    <family>Yudit Unicode</family>
    <family>Kerkis</family>
    <family>ArmNet Helvetica</family>
    <family>Artsounk</family>
    <family>BPG UTF8 M</family>
    <family>Waree</family>
    <family>Loma</family>
    <family>Garuda</family>
    <family>Umpush</family>
    <family>Saysettha Unicode</family>
    <family>JG Lao Old Arial</family>
    <family>GF Zemen Unicode</family>
    <family>Pigiarniq</family>
    <family>B Davat</family>
    <family>B Compset</family>
    <family>Kacst-Qr</family>
    <family>Urdu Nastaliq Unicode</family>
    <family>Raghindi</family>
    <family>Mukti Narrow</family>
    <family>padmaa</family>
    <family>Hapax Berbère</family>
    <family>MS Gothic</family>
    <family>UmePlus P Gothic</family>
    <family>Microsoft YaHei</family>
    <family>Microsoft JhengHei</family>
    <family>WenQuanYi Zen Hei</family>
    <family>WenQuanYi Bitmap Song</family>
    <family>AR PL ShanHeiSun Uni</family>
    <family>AR PL New Sung</family>
    <family>MgOpen Moderna</family>
    <family>MgOpen Modata</family>
    <family>MgOpen Cosmetica</family>
    <family>VL Gothic</family>
    <family>IPAMonaGothic</family>
    <family>IPAGothic</family>
    <family>Sazanami Gothic</family>
    <family>Kochi Gothic</family>
    <family>AR PL KaitiM GB</family>
    <family>AR PL KaitiM Big5</family>
    <family>AR PL ShanHeiSun Uni</family>
    <family>AR PL SungtiL GB</family>
    <family>AR PL Mingti2L Big5</family>
    <family>ＭＳ ゴシック</family>
    <family>ZYSong18030</family>
    <family>NanumGothic</family>
    <family>UnDotum</family>
    <family>Baekmuk Dotum</family>
    <family>Baekmuk Gulim</family>
    <family>KacstQura</family>
    <family>Lohit Bengali</family>
    <family>Lohit Gujarati</family>
    <family>Lohit Hindi</family>
    <family>Lohit Marathi</family>
    <family>Lohit Maithili</family>
    <family>Lohit Kashmiri</family>
    <family>Lohit Konkani</family>
    <family>Lohit Nepali</family>
    <family>Lohit Sindhi</family>
    <family>Lohit Punjabi</family>
    <family>Lohit Tamil</family>
    <family>Meera</family>
    <family>Lohit Malayalam</family>
    <family>Lohit Kannada</family>
    <family>Lohit Telugu</family>
    <family>Lohit Oriya</family>
    <family>LKLUG</family>
  </prefer>
</alias>
<alias>
  <family>monospace</family>
  <prefer>
    <family>Miriam Mono</family>
    <family>VL Gothic</family>
    <family>IPAMonaGothic</family>
    <family>IPAGothic</family>
    <family>Sazanami Gothic</family>
    <family>Kochi Gothic</family>
    <family>AR PL KaitiM GB</family>
    <family>MS Gothic</family>
    <family>UmePlus Gothic</family>
    <family>NSimSun</family>
    <family>MingLiu</family>
    <family>AR PL ShanHeiSun Uni</family>
    <family>AR PL New Sung Mono</family>
    <family>HanyiSong</family>
    <family>AR PL SungtiL GB</family>
    <family>AR PL Mingti2L Big5</family>
    <family>ZYSong18030</family>
    <family>NanumGothicCoding</family>
    <family>NanumGothic</family>
    <family>UnDotum</family>
    <family>Baekmuk Dotum</family>
    <family>Baekmuk Gulim</family>
    <family>TlwgTypo</family>
    <family>TlwgTypist</family>
    <family>TlwgTypewriter</family>
    <family>TlwgMono</family>
    <family>Hasida</family>
    <family>GF Zemen Unicode</family>
    <family>Hapax Berbère</family>
    <family>Lohit Bengali</family>
    <family>Lohit Gujarati</family>
    <family>Lohit Hindi</family>
    <family>Lohit Marathi</family>
    <family>Lohit Maithili</family>
    <family>Lohit Kashmiri</family>
    <family>Lohit Konkani</family>
    <family>Lohit Nepali</family>
    <family>Lohit Sindhi</family>
    <family>Lohit Punjabi</family>
    <family>Lohit Tamil</family>
    <family>Meera</family>
    <family>Lohit Malayalam</family>
    <family>Lohit Kannada</family>
    <family>Lohit Telugu</family>
    <family>Lohit Oriya</family>
    <family>LKLUG</family>
  </prefer>
</alias>
<alias>
  <family>serif</family>
  <prefer>
    <family>FreeSerif</family>
    <family>Code2000</family>
    <family>Code2001</family>
  </prefer>
</alias>
<alias>
  <family>sans-serif</family>
  <prefer>
    <family>FreeSans</family>
    <family>Arial Unicode MS</family>
    <family>Arial Unicode</family>
    <family>Code2000</family>
    <family>Code2001</family>
  </prefer>
</alias>
<alias>
  <family>monospace</family>
  <prefer>
    <family>FreeMono</family>
  </prefer>
</alias>
<selectfont>
  <rejectfont>
    <pattern>
      <patelt name="scalable">
        <bool>false</bool>
      </patelt>
    </pattern>
  </rejectfont>
</selectfont>
<match target="scan">
  <test name="family" compare="eq" ignore-blanks="true">
    <string>Delicious</string>
  </test>
  <test name="style">
    <string>Heavy</string>
  </test>
  <edit name="weight">
    <const>heavy</const>
  </edit>
</match>
<match target="font">
  <test name="slant">
    <const>roman</const>
  </test>
  <test target="pattern" name="slant" compare="not_eq">
    <const>roman</const>
  </test>
  <edit name="matrix" mode="assign">
    <times>
      <name>matrix</name>
      <matrix>
        <double>1</double>
        <double>0.2</double>
        <double>0</double>
        <double>1</double>
      </matrix>
    </times>
  </edit>
  <edit name="slant" mode="assign">
    <const>oblique</const>
  </edit>
  <edit name="embeddedbitmap" mode="assign">
    <bool>false</bool>
  </edit>
</match>
<match target="font">
  <test name="weight" compare="less_eq">
    <const>medium</const>
  </test>
  <test target="pattern" name="weight" compare="more_eq">
    <const>bold</const>
  </test>
  <edit name="embolden" mode="assign">
    <bool>true</bool>
  </edit>
  <edit name="weight" mode="assign">
    <const>bold</const>
  </edit>
</match>
</fontconfig>
)conf";

// A configuration the user or the machine named for this process is theirs
// to keep.
bool environmentNamesConfiguration() {
  // One variable with a value is enough, so the loop stops at the first it meets: with
  // FONTCONFIG_FILE unset and FONTCONFIG_PATH naming a folder, the first pass finds null, the
  // second returns true and FONTCONFIG_SYSROOT is not looked at. A variable that is set but empty
  // counts as not set, which is why the first character is tested after the pointer; the pointer
  // has to be tested first, since getenv gives null for an unset name. The value is neither parsed
  // nor checked here, so a path that leads nowhere still counts as a choice made.
  for (const char* name : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT"})
    if (const char* value = std::getenv(name); value && *value) return true;
  // Reached when the three names are each unset or empty; only then does useAppFontConfiguration
  // go on to build the app's own configuration.
  return false;
}

}  // namespace

// Builds the configuration without installing it, so fontconfig's current one is untouched whether
// this succeeds or fails. The caller owns the one reference it gets and must give it up with
// FcConfigDestroy; null means that no configuration could be made and there is nothing to release.
// Each call parses the text and gathers the fonts anew, as nothing is kept between calls. The
// environment check is not made here but in useAppFontConfiguration, so a direct caller gets the
// app's rules even where that function would have stood aside.
FcConfig* newAppFontConfiguration() {
  // Starts out empty: no folders, no rules and no fonts, and nothing taken over from the system's
  // configuration. All that the finished configuration knows therefore comes from the text parsed
  // below and the files that text includes, so a folder or rule dropped from the text is gone for
  // the app unless one of those files brings it back.
  FcConfig* config = FcConfigCreate();
  // Creation fails only for want of memory. Returning here keeps a null from reaching the parser,
  // where fontconfig takes a null configuration to mean the current one and the rules would be
  // added to that instead.
  if (!config) return nullptr;
  // The order of the two calls matters: parsing supplies the font folders and the reject rules,
  // and building the font set then uses them, so a set built first would lack both. The || keeps
  // that order and skips the build when parsing fails. No length is passed, so the parser reads up
  // to the terminating zero of the raw string. The cast only views the same bytes as unsigned; the
  // text holds some family names beyond ASCII, and with no encoding declared XML takes them as
  // UTF-8. FcTrue asks for complaints about errors to be printed.
  if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kAppFontConfiguration), FcTrue) ||
      !FcConfigBuildFonts(config)) {
    // Either failure ends here with the configuration still holding this function's single
    // reference, so this frees it along with whatever rules and folders were already parsed into
    // it. A half-filled configuration is not handed out, because text would then be matched by
    // some of the rules and not by others.
    FcConfigDestroy(config);
    // The same answer as for a failed creation, so a caller has one test to make and cannot tell
    // which step went wrong.
    return nullptr;
  }
  // From here the rules work as text is matched, in the order they were parsed. A pattern for
  // DejaVu Serif first gains serif from its alias, so the later rule that adds sans-serif to
  // patterns with no generic family passes it by; with the two swapped it would gain both. Other
  // rules adjust the face that was found: DejaVu Sans at 7 pixels is below 7.5 and loses hinting,
  // while at 7.5 it keeps it. A bold request, weight 200, answered by a face of medium weight,
  // 100, or lighter is emboldened, but a semibold one, 180, is not.
  return config;
}

// May be called from several places and threads, since only the first call does the work. It
// reports nothing: the app's configuration, one named by the environment and a failed build look
// alike to the caller, and text can be laid out after each of them. Called after fontconfig has
// already loaded its default, it still replaces the current configuration, but the time for
// reading the system's files has by then been spent.
void useAppFontConfiguration() {
  // One flag for the whole process, shared by all threads. Its constructor is constexpr, so it is
  // ready before any code runs and the first calls cannot race to set it up. Were it a plain
  // local, every call would parse the text and gather the fonts again.
  static std::once_flag once;
  // Threads that arrive while the first is still building wait here until it is done, so none
  // returns from this function with the configuration half installed. A normal return from the
  // lambda marks the flag as done, and that includes its early returns: after a failed build,
  // later calls do not try again. The lambda captures nothing, as all it needs is at namespace
  // scope.
  std::call_once(once, [] {
    // Asked before anything is built, so a process with its own configuration pays for no parsing
    // and no font gathering here. Fontconfig then reads the same variables itself when it loads
    // its default. The environment is looked at in this one run only, so a variable set after the
    // first call changes nothing here, and one meant to count has to be in place before it.
    if (environmentNamesConfiguration()) return;
    // Without it fontconfig loads the system's on first use, as before.
    FcConfig* config = newAppFontConfiguration();
    // Null has to stop here. Passed on, it would not name a configuration to install, and the
    // release further down must have a reference of its own to give up.
    if (!config) return;
    // Makes this the configuration used by fontconfig calls that are given none of their own, for
    // the whole process and not just for this thread. The fonts were already gathered by
    // newAppFontConfiguration, so the switch itself has no folders to go through.
    FcConfigSetCurrent(config);  // holds its own reference
    // Gives up the reference that came from newAppFontConfiguration. The count goes from 1 at
    // creation to 2 when made current and back to 1 here, so the configuration lives on for as
    // long as fontconfig keeps it current. Left out, it could not be freed even after another took
    // its place; put before the line above, it would free the configuration about to be installed.
    // Had fontconfig refused it, this would drop the last reference and free it, with the earlier
    // one still current. The pointer must not be used after this.
    FcConfigDestroy(config);
  });
}

}  // namespace platform
