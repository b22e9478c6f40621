// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/modes.h"

#include <initializer_list>

#include "platform/cp1250.h"

namespace {
// The texts are written here in UTF-8 and stored the way the screens and
// files expect them: Windows-1250, CR line breaks.
template <int N> OneBased<std::string, N> Table(std::initializer_list<const char*> utf8) {
    // Slots are filled from 1 upwards in list order, so a text's place in the list is its number.
    // The count is not checked here: a list shorter than N still compiles and leaves the last
    // slots as empty strings, and a list must never hold more than N texts, because i would run
    // past the last slot.
    OneBased<std::string, N> t;
    int i = 1;
    for (const char* s : utf8) t[i++] = W(s);
    return t;
}
}

// The position is the mode number shared with ModeRules and ModeTexts: the ninth name belongs to
// the row with beerTap set. The unfinished mode 8 keeps its name here so that 9 to 13 stay in
// place. Names 11 to 13 are those of 3 to 5 with a suffix, the same games played together.
const OneBased<std::string, ModeCount> ModeNames = Table<ModeCount>({
    "Nejisté kroky",
    "Pohyb v chumlu",
    "Pořádková služba",
    "Zátah",
    "Boj o život",
    "Zákon proti zločinu",
    "Proti všem",
    "Pracovní úkony",
    "Král baru",
    "Poslední na nohou",
    "Pořádková služba - spolupráce",
    "Zátah - spolupráce",
    "Boj o život - spolupráce",
});

// Neighbouring literals join into one text and only a comma ends an entry. A comma lost between
// two modes would merge their descriptions, move every later one down a number and leave slot 13
// empty, all without a compile error. The figures in the prose are typed by hand and must follow
// ModeRules: in mode 2, hitPenalty 90 at 18 ticks a second is the 5 seconds, and downPenalty 360
// is the further 20, so a felling hit costs 25.
const OneBased<std::string, ModeCount> ModeTexts = Table<ModeCount>({
    // 1
    "Naučte se chodit, když vás nohy neposlouchají. Zamiřte tam, kam jít "
    "nechcete, a vystřelte: zpětný ráz vás odnese na opačnou stranu.\r\r"
    "V místnosti se jedna po druhé objevují lahve. Posbírejte je všechny "
    "co nejrychleji.",
    // 2
    "Zase sbíráte lahve, tentokrát ale v chumlu kolegů, kterým je nějaká "
    "lahev úplně ukradená.\r\r"
    "Nestřílejte do nich! Každý zasažený policista vás stojí 5 trestných "
    "sekund a každý, koho složíte nadobro, dalších 20.\r\r"
    "Počítá se nejlepší čas.",
    // 3
    "V místnosti řádí banda opilců. Udělejte pořádek a složte k zemi "
    "všechny do jednoho.\r\r"
    "Počítá se čas, za který to zvládnete.",
    // 4
    "Parta tu slaví a vy ji máte rozehnat: složte k zemi všechny její "
    "členy. Pozor, tihle střílejí zpátky!\r\r"
    "Lahve, na které cestou narazíte, vás vyléčí.\r\r"
    "Počítá se čas.",
    // 5
    "Tentokrát hrajete za lumpa, který vtrhl na policejní večírek. "
    "Policisté si volají posily a těch bude pořád víc.\r\r"
    "Složte co nejvíc policistů, než dostanou oni vás.",
    // 6
    "Dva týmy: policie proti lumpům. Body se nepočítají, jde jen o to "
    "složit druhou stranu.\r\r"
    "Kdo padne, zase vstane, ale po třetím pádu už ze hry odchází.",
    // 7
    "Každý sám za sebe. Zásah soupeře je za jeden bod, jeho složení za "
    "tři body. Sražený tři body ztrácí, ale hned je zpátky ve hře.\r\r"
    "Když vyprší čas, vyhrává ten, kdo má nejvíc bodů.",
    // 8: this mode was never finished, and no menu offers it
    "tady bude popis...",
    // 9
    "Král baru drží pípu! Za každou sekundu, po kterou za pípou v hospodě "
    "stojí on a nikdo jiný, dostane hráč bod.\r\r"
    "Když vyprší čas, vyhrává ten, kdo má nejvíc bodů.",
    // 10
    "Každý má jen jeden život.\r\r"
    "Vyhrává ten, kdo jako poslední zůstane stát na nohou.",
    // 11
    "Pořádková služba pro víc hráčů najednou: banda opilců řádí a vy "
    "společně složíte k zemi všechny do jednoho.\r\r"
    "Počítá se čas.",
    // 12
    "Zátah pro víc hráčů najednou: společně rozežeňte slavící partu, "
    "která střílí zpátky. Lahve vás vyléčí.\r\r"
    "Počítá se čas.",
    // 13
    "Boj o život pro víc hráčů najednou: všichni hrajete za lumpy, kteří "
    "vtrhli na policejní večírek.\r\r"
    "Složte co nejvíc policistů, než dostanou oni vás.",
});

// Indexed by the room answer, not by a single room: 1 is the gym, 2 the pub, and 3 plays both in
// one match.
const OneBased<std::string, RoomAnswerCount> RoomNames = Table<RoomAnswerCount>({
    "Tělocvična",
    "Hospoda",
    "Dejte to sem všechno",
});

// Same order as RoomNames, so the two tables must be changed together. The third text also
// promises the order of play, gym first and then pub.
const OneBased<std::string, RoomAnswerCount> RoomTexts = Table<RoomAnswerCount>({
    "Jednoduchá místnost pro základní výcvik. Pár tělocvičného nářadí "
    "a žádné další překážky.",
    "Obyčejná hospoda s kulečníkem, teplou kuchyní a točeným pivem, "
    "a hlavně s Kordalkou.",
    "To těžší: nejdřív tělocvična, hned potom hospoda, jedno po druhém.",
});

// Pages count from 1, as HelpPage does. From page 2 on, the heading is simply the first paragraph
// of the text, set off by the double CR. A new page needs HelpPageCount raised as well. Page 5
// repeats facts fixed in content/roster.h: ten players is SlotCount, and the two mouse buttons are
// the last two entries of PlayerKeys.
const OneBased<std::string, HelpPageCount> HelpTexts = Table<HelpPageCount>({
    // 1
    "Vítejte ve Vrávoravé hlídce!\r\r"
    "Celá hra se hraje jedinou klávesou. S ní budete prohánět svého "
    "strážníka po tělocvičně, kličkovat mezi stoly v hospodě, sbírat "
    "létající lahve, chytat zločince, bojovat s kolegy a nakonec si "
    "zahrajete i za druhou stranu.",
    // 2
    "Hra o jedné klávese\r\r"
    "Váš strážník je opilý a řídit se nedá. Jedinou pomocí je mu pistole: "
    "míří před něj, a když vystřelíte, zpětný ráz ho odstrčí opačným "
    "směrem.\r\r"
    "Střílejte tedy ve chvíli, kdy máte místo, kam se chcete dostat, "
    "za zády.",
    // 3
    "Trénink\r\r"
    "V podnabídce Trénink najdete hry pro jednoho hráče. Každou z nich si "
    "můžete zahrát v hospodě i v tělocvičně.\r\r"
    "Hraje se kteroukoli klávesou kromě Esc, kterou hru ukončíte.",
    // 4
    "Spolupráce\r\r"
    "Podnabídka Spolupráce nabízí ty těžší tréninkové mise pro víc hráčů "
    "najednou. Výsledky všech se počítají dohromady.",
    // 5
    "Proti sobě\r\r"
    "U jednoho počítače se může utkat až deset lidí. V podnabídce Proti "
    "sobě najdete hry, ve kterých jde jeden proti druhému.\r\r"
    "Obě tlačítka myši poslouží jako klávesy dvou dalších hráčů.",
    // 6
    "Ještě slůvko o zbraních\r\r"
    "Barevná koule, která vylétá z pistole, je velká gumová kulka. Gumové "
    "kulky se odrážejí od stěn a nikomu ve hře se nestane nic vážného.",
    // 7
    "A kdo to všechno pro vás připravil?\r\r"
    "Sedmičlenná parta od jedné klávesy: ten, kdo stavěl základy a okno, "
    "ten, kdo rozpohyboval opilé nohy, ten, kdo kreslil tělocvičnu "
    "a hospodu, ten, kdo rozezněl pistole, ten, kdo vymyslel nabídky, "
    "ten, kdo vše promítá na obrazovku, a ten, kdo to celé poskládal "
    "dohromady.\r\r"
    "Díky všem, kdo hru zkoušeli a padali přitom smíchy.",
});
