// SPDX-License-Identifier: GPL-3.0-or-later
#include "phones/page.h"

#include <mutex>

#include "content/lang.h"

// The page knows nothing the address does not tell it: the token is its own
// path. It keeps the key of its slot in localStorage, so a phone whose screen
// locked or whose Wi-Fi dropped comes back to the same slot; the key outlives
// the address, so a phone that scans the new code after the phones were
// closed and opened again gets its slot back too.
namespace {
// The page's texts, by the names its script knows them by.
constexpr struct {
    // The same names stand in the page's data-t attributes and in the script's calls of t(). A
    // name used there but missing here makes t() throw, which can stop the script before it
    // connects, so rename a key in both places.
    const char* key;
    // Only the mark of the text is kept here; TextsScript looks up its wording for each language.
    // Words in braces, such as {slot} and {percent}, are filled in by the script's t(), so a
    // translation has to keep them as they are. One that t() gets no value for is shown with its
    // braces.
    ttextid text;
} PageTexts[] = {
    {"connecting", TrMarkC("phone", "Connecting...")},
    {"joining", TrMarkC("phone", "Connecting to the game...")},
    {"yourName", TrMarkC("phone", "Your name")},
    {"ok", TrMarkC("phone", "OK")},
    {"changeSide", TrMarkC("phone", "Change side")},
    {"pickOther", TrMarkC("phone", "Or pick another free place:")},
    {"fire", TrMarkC("phone", "FIRE!")},
    {"hold", TrMarkC("phone", "PAUSE")},
    {"reconnecting", TrMarkC("phone", "Connecting again...")},
    {"connected", TrMarkC("phone", "Connected")},
    {"lost", TrMarkC("phone", "Connection lost, connecting again...")},
    {"back", TrMarkC("phone", "Back into the game")},
    {"offSetup", TrMarkC("phone", "Your place is switched off at the computer. Want to play? Tap \"Back into the game\".")},
    {"offMatch", TrMarkC("phone", "Your place was switched off at the computer: you are not playing in this match.")},
    {"offMenu", TrMarkC("phone", "Your place is switched off. You can switch it on in the player set-up.")},
    {"closed", TrMarkC("phone", "The phones are closed at the computer. When the game opens them again, scan the new code on the screen.")},
    {"closedNet", TrMarkC("phone", "Closed")},
    {"out", TrMarkC("phone", "OUT")},
    {"down", TrMarkC("phone", "DOWN...")},
    {"waitEnd", TrMarkC("phone", "Wait for the end of the match")},
    {"getUp", TrMarkC("phone", "You will get up in a moment")},
    {"matchOn", TrMarkC("phone", "A match is being played right now. You will join after it ends.")},
    {"full", TrMarkC("phone", "All places are taken. Wait until one is free.")},
    {"waitSetup", TrMarkC("phone", "You will join as soon as the game opens the player set-up.")},
    {"over", TrMarkC("phone", "The match is over - the results are on the screen.")},
    {"inSetup", TrMarkC("phone", "You are in the game as player {slot}. In the match the whole display will be your button.")},
    {"inMenu", TrMarkC("phone", "You are connected as player {slot}. The game is waiting in the menu.")},
    {"police", TrMarkC("phone", "You are a policeman.")},
    {"crook", TrMarkC("phone", "You are a crook.")},
    {"clips", TrMarkC("phone", "Clips of the match")},
    {"clipLast", TrMarkC("phone", "The last moments")},
    {"clipWhole", TrMarkC("phone", "The whole match")},
    {"clipWaiting", TrMarkC("phone", "Waiting its turn...")},
    {"clipMaking", TrMarkC("phone", "Being made... {percent} %")},
    {"clipFailed", TrMarkC("phone", "This clip could not be made.")},
    {"clipSave", TrMarkC("phone", "Save to the phone")},
};

// A JSON string: the texts are the game's own, but a translator's quote or
// backslash must not end it, nor "</" the script.
std::string Json(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        // Only the backslash is added here; the character itself follows at the end of the loop,
        // as it passes neither of the two tests below.
        if (c == '"' || c == '\\') out += '\\';
        if (c == '<') {
            out += "\\u003c";
            continue;
        }
        // A raw line break inside quotes is a syntax error that would lose the whole script, so
        // control characters become blanks. The cast matters: the bytes of UTF-8 letters are above
        // 127, negative where char is signed, and would be blanked too.
        if (uint8_t(c) < 0x20) {
            out += ' ';
            continue;
        }
        out += c;
    }
    return out + "\"";
}

// Every language's texts, the phone picks by its browser's languages; the
// game's own language is its choice when none of them is there.
std::string TextsScript() {
    // Builds three constants the page's script reads: TEXTS, one object of texts per language;
    // GAME_LANGUAGE, used when no language of the browser is found in TEXTS; and DEFAULT_NAMES. In
    // short: const TEXTS={"cs":{"ok":"..."},"en":{"ok":"..."}};
    std::string js = "const TEXTS={";
    for (const std::string& language : LanguagesAvailable()) {
        // The language's code is the key the script searches. It turns the browser's "pt-BR" into
        // "pt_BR" and compares without regard to case, then tries the bare "pt", which has to
        // match a key exactly.
        js += Json(language) + ":{";
        for (const auto& t : PageTexts) js += Json(t.key) + ":" + Json(TrIn(language, t.text)) + ",";
        // Each text leaves a comma behind it, and the last one is overwritten by the closing
        // brace. PageTexts is never empty, so there is a comma to overwrite.
        js.back() = '}';
        js += ",";
    }
    // The same step for the comma after the last language. It counts on the loop having run at
    // least once; with no language it would overwrite the opening brace.
    js.back() = '}';
    js += ";\nconst GAME_LANGUAGE=" + Json(CurrentLanguage()) + ";\nconst DEFAULT_NAMES=[";
    // The script leaves the name box without the game's name when that name begins with one of
    // these, so a player called "Player 3" finds it empty, or holding what was typed before, and
    // need not delete a name nobody chose. Every language is listed because the phone's may differ
    // from the game's.
    for (const std::string& name : TextsInEveryLanguage(TrMarkC("default name", "Player"))) js += Json(name) + ",";
    // This list may be empty, unlike the objects above, so the comma is taken off only if there is
    // one; otherwise the opening bracket would go.
    if (js.back() == ',') js.pop_back();
    return js + "];\n";
}

// Joins three pieces: the markup up to the opening of the script, the constants of TextsScript,
// and the script that uses them. In the script, connect() opens the WebSocket, each state message
// replaces `state` whole, and show() redraws from it alone. Buttons and touches change nothing in
// `state`; they send the short frames that ReadPhoneMessage reads, and the screen follows with the
// game's next state.
std::string BuildPage() {
    // Elements with data-t are empty here and get their text from the script, which finds the
    // others by id, so both must change together. The fire button covers the whole display and
    // shows only with the class "on", which show() sets for a seated phone in a match. The pause
    // button lies inside it, so hold() must stop its touch from travelling up and counting as a
    // shot. The name box takes 15 characters, but PhoneName applies the game's own limit again.
    std::string page = R"PAGE(<!DOCTYPE html>
<html lang="cs"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width,initial-scale=1,maximum-scale=1,user-scalable=no,viewport-fit=cover">
<meta name="theme-color" content="#202020">
<title>Vrávoravá hlídka</title>
<style>
*{box-sizing:border-box;-webkit-tap-highlight-color:transparent}
html,body{margin:0;height:100%;background:#181818;color:#f4f0d0;font:18px/1.3 system-ui,sans-serif;
 -webkit-user-select:none;user-select:none;overscroll-behavior:none;touch-action:manipulation}
#top{display:flex;align-items:center;gap:12px;padding:12px 16px;background:#262626}
#dot{width:40px;height:40px;border-radius:50%;background:#555;flex:none;border:3px solid #000;
 display:flex;align-items:center;justify-content:center;font-weight:bold;font-size:18px;color:#000}
#who{font-weight:bold;font-size:20px;flex:1;min-width:0;overflow-wrap:anywhere;line-height:1.2}
#net{font-size:14px;color:#c8c080}
main{padding:16px}
.row{display:flex;gap:8px;margin:12px 0}
input{flex:1;min-width:0;font:inherit;padding:12px;border-radius:10px;border:2px solid #666;background:#101010;color:#fff;
 -webkit-user-select:text;user-select:text}
button{font:inherit;font-weight:bold;padding:12px 18px;border-radius:10px;border:0;background:#e0d070;color:#201800}
#slots{display:flex;flex-wrap:wrap;gap:10px}
#slots button{width:52px;height:52px;border-radius:50%;padding:0;color:#000;border:3px solid #000}
#fire{position:fixed;inset:0;display:none;align-items:center;justify-content:center;flex-direction:column;
 font-size:34px;font-weight:bold;color:#000;touch-action:none;text-shadow:0 1px 0 rgba(255,255,255,.5)}
#fire.on{display:flex}
#fire.hit{filter:brightness(1.35)}
#fire.down{filter:grayscale(.8) brightness(.6)}
#fire small{font-size:18px;font-weight:normal;margin-top:10px}
#hold{position:absolute;top:12px;right:12px;padding:8px 16px;font-size:20px;background:rgba(0,0,0,.35);color:#fff}
.hidden{display:none!important}
p{margin:10px 0}
#clipbtn{margin-top:14px}
.clip{margin:14px 0;padding:10px;border-radius:10px;background:#262626}
.clip h3{margin:0 0 8px;font-size:18px}
.clip progress{width:100%;height:18px}
.clip video{width:100%;max-height:60vh;background:#000;border-radius:6px}
.clip a{display:inline-block;margin-top:8px;padding:12px 18px;border-radius:10px;background:#e0d070;color:#201800;
 font-weight:bold;text-decoration:none}
</style></head><body>
<div id="top"><div id="dot"></div><div id="who">Vrávoravá hlídka</div><div id="net" data-t="connecting"></div></div>
<main id="setup">
 <p id="say" data-t="joining"></p>
 <div id="naming" class="hidden">
  <label for="name" data-t="yourName"></label>
  <div class="row"><input id="name" maxlength="15" autocomplete="off" autocapitalize="words" enterkeyhint="done"><button id="ok" data-t="ok"></button></div>
  <div class="row"><button id="back" class="hidden" data-t="back"></button><button id="side" class="hidden" data-t="changeSide"></button></div>
  <p id="sidesay"></p>
 </div>
 <div id="picking" class="hidden"><p data-t="pickOther"></p><div id="slots"></div></div>
 <button id="clipbtn" class="hidden" data-t="clips"></button>
 <div id="clips" class="hidden"></div>
</main>
<div id="fire"><span id="firesay" data-t="fire"></span><small id="firesub"></small><button id="hold" data-t="hold"></button></div>
<script>
"use strict";
)PAGE";
    // These constants must come between the two pieces: the markup has just opened the script, and
    // the function that follows reads TEXTS as soon as it runs, to choose its language.
    page += TextsScript();
    // A lost socket is tried again after 300 ms, then 600, up to 1800, and at once when the page
    // becomes visible. The "closed" message must come before the socket closes, or the page would
    // go on trying. beat() clears its old timer first, so one chain of keep-alives runs, every 200
    // ms in a match and 3000 ms elsewhere. press() skips a mousedown that a touch screen makes up
    // after a touch, else one tap would shoot twice. clipsDraw() leaves a box alone while its
    // state stays the same, so a playing video is not rebuilt at each poll.
    page += R"PAGE((function(){
// The phone's own language if the game has it, else the game's.
const LANG=(()=>{
 for(const l of navigator.languages||[navigator.language||""]){
  const tag=String(l).replace("-","_");
  for(const k of Object.keys(TEXTS))if(k.toLowerCase()===tag.toLowerCase())return k;
  const base=tag.split("_")[0].toLowerCase();
  if(TEXTS[base])return base;
 }
 return TEXTS[GAME_LANGUAGE]?GAME_LANGUAGE:Object.keys(TEXTS)[0];
})();
const t=(k,v)=>TEXTS[LANG][k].replace(/\{(\w+)\}/g,(m,n)=>v&&n in v?v[n]:m);
document.documentElement.lang=LANG.replace("_","-");
for(const e of document.querySelectorAll("[data-t]"))e.textContent=t(e.dataset.t);
const isDefault=n=>DEFAULT_NAMES.some(d=>n.indexOf(d)===0);
const token=location.pathname.slice(1);
const store="hlidka-phone";
const $=id=>document.getElementById(id);
let ws=null,state=null,retry=0,timer=null,alive=null,typed="",closed=false;
window.hlidkaLatencies=[];window.hlidkaShots=0;
window.hlidkaState=()=>state;
function keptKey(){try{return localStorage.getItem(store)||"";}catch(e){return "";}}
function keep(k){try{localStorage.setItem(store,k);}catch(e){}}
function send(m){if(ws&&ws.readyState===1)ws.send(m);}
function net(t){$("net").textContent=t;}
function connect(){
 if(closed||ws&&(ws.readyState===0||ws.readyState===1))return;
 clearTimeout(timer);
 const k=keptKey();
 ws=new WebSocket("ws://"+location.host+"/ws?t="+token+(k?"&k="+k:""));
 net(retry?t("reconnecting"):t("connecting"));
 ws.onopen=()=>{retry=0;net(t("connected"));};
 ws.onmessage=e=>{
  if(e.data==="k")return;
  let m;try{m=JSON.parse(e.data);}catch(x){return;}
  if(m.fired!==undefined){window.hlidkaLatencies.push(m.fired-m.touch);window.hlidkaShots+=m.shots;return;}
  if(m.closed){closed=true;return;}
  state=m;if(m.key)keep(m.key);show();
 };
 ws.onclose=()=>{ws=null;
  if(closed){shut();return;}
  net(t("lost"));
  if(fire.classList.contains("on")){fire.classList.add("down");$("firesub").textContent=t("lost");}
  retry=Math.min(retry+1,6);timer=setTimeout(connect,300*retry);};
}
// Keep-alives: often in a match, so a phone's Wi-Fi never dozes off between
// two shots; seldom elsewhere.
function beat(){send("k");clearTimeout(alive);alive=setTimeout(beat,state&&state.screen==="match"?200:3000);}
// The game closed the phones: this address is gone for good, a new code is
// on its screen when they open again.
function shut(){
 clearTimeout(timer);clearTimeout(alive);
 $("fire").classList.remove("on");
 $("naming").classList.add("hidden");$("picking").classList.add("hidden");
 $("dot").style.background="#555";$("dot").textContent="";$("who").textContent="Vrávoravá hlídka";
 net(t("closedNet"));
 $("say").textContent=t("closed");
}
function show(){
 const s=state,seated=s.slot>0,on=seated&&s.on!==false;
 $("dot").style.background=seated?s.colour:"#555";
 $("dot").textContent=seated?s.slot:"";
 $("top").style.borderBottom="6px solid "+(seated?s.colour:"#262626");
 $("who").textContent=seated?s.name:"Vrávoravá hlídka";
 const fire=$("fire");
 if(on&&s.screen==="match"){
  const lying=s.down||s.out;
  fire.style.background=s.colour;fire.classList.add("on");fire.classList.toggle("down",lying);
  $("firesay").textContent=s.out?t("out"):s.down?t("down"):t("fire");
  $("firesub").textContent=s.out?t("waitEnd"):s.down?t("getUp"):s.name;
  beat();return;
 }
 fire.classList.remove("on");
 $("naming").classList.toggle("hidden",!seated||s.screen==="match");
 $("picking").classList.toggle("hidden",!seated||s.screen!=="setup"||!s.free.length);
 if(!seated){
  $("say").textContent=s.screen==="match"?t("matchOn"):s.screen==="setup"?t("full"):t("waitSetup");
  return;
 }
 $("back").classList.toggle("hidden",on||s.screen!=="setup");
 // Switched off at the keyboard: this phone plays nothing until it asks back in.
 if(!on)$("say").textContent=s.screen==="setup"?t("offSetup"):s.screen==="match"?t("offMatch"):t("offMenu");
 else $("say").textContent=s.screen==="results"?t("over"):
  s.screen==="setup"?t("inSetup",{slot:s.slot}):t("inMenu",{slot:s.slot});
 const name=$("name");
 if(document.activeElement!==name)name.value=isDefault(s.name)?typed:s.name;
 $("side").classList.toggle("hidden",!s.sides);
 $("sidesay").textContent=s.sides?(s.side===1?t("police"):t("crook")):"";
 const slots=$("slots");slots.textContent="";
 for(const [n,c] of s.free){const b=document.createElement("button");b.textContent=n;b.style.background=c;
  b.onclick=()=>{send("s"+n);if(typed)setTimeout(()=>send("n"+typed),100);};slots.appendChild(b);}
}
function sendName(){const v=$("name").value.replace(/\+/g,"").trim();if(v){typed=v;send("n"+v);}$("name").blur();}
$("ok").onclick=sendName;
$("name").addEventListener("keydown",e=>{if(e.key==="Enter")sendName();});
$("name").addEventListener("input",e=>{const v=e.target.value.replace(/\+/g,"");if(v!==e.target.value)e.target.value=v;});
$("side").onclick=()=>send("d");
$("back").onclick=()=>send("j");
const fire=$("fire");
function press(e){
 e.preventDefault();
 // The touch's own time, on the clock the game reads too.
 send("p"+(performance.timeOrigin+e.timeStamp).toFixed(3));
 if(navigator.vibrate)navigator.vibrate(15);
 fire.classList.add("hit");setTimeout(()=>fire.classList.remove("hit"),80);
}
// The pause button sits on the big one; a touch on it is no shot.
function hold(e){e.preventDefault();e.stopPropagation();send("h");}
$("hold").addEventListener("touchstart",hold,{passive:false});
$("hold").addEventListener("mousedown",e=>{if(!e.sourceCapabilities||!e.sourceCapabilities.firesTouchEvents)hold(e);});
fire.addEventListener("touchstart",press,{passive:false});
fire.addEventListener("mousedown",e=>{if(!e.sourceCapabilities||!e.sourceCapabilities.firesTouchEvents)press(e);});
// The clips of the last match played, made at the computer while the group
// goes on: how far each is, then the video itself and a button that saves it.
let clipsOpen=false;
function clipsLook(){
 if(closed)return;
 if(state&&state.screen==="match"){setTimeout(clipsLook,3000);return;}
 fetch("/"+token+"/clips",{cache:"no-store"}).then(r=>r.ok?r.json():null).then(l=>{
  if(l)clipsDraw(l);setTimeout(clipsLook,clipsOpen?1000:3000);
 }).catch(()=>setTimeout(clipsLook,3000));
}
function clipsDraw(l){
 const m=l.clips[l.clips.length-1];
 $("clipbtn").classList.toggle("hidden",!m||clipsOpen);
 const box=$("clips");box.classList.toggle("hidden",!m||!clipsOpen);
 if(!m||!clipsOpen)return;
 for(const kind of ["last","whole"]){
  const c=m[kind],id="clip-"+kind,url="/"+token+"/clips/"+m.n+"/"+kind+".mp4";
  let e=$(id);
  if(!e||e.dataset.n!=m.n){
   if(e)e.remove();
   e=document.createElement("div");e.className="clip";e.id=id;e.dataset.n=m.n;
   const h=document.createElement("h3");h.textContent=t(kind==="last"?"clipLast":"clipWhole");e.appendChild(h);
   box.appendChild(e);
  }
  if(e.dataset.state===c.state&&c.state!=="making")continue;
  e.dataset.state=c.state;
  while(e.childNodes.length>1)e.lastChild.remove();
  if(c.state==="ready"){
   const v=document.createElement("video");v.controls=true;v.playsInline=true;v.preload="metadata";v.src=url;e.appendChild(v);
   const a=document.createElement("a");a.href=url;a.download="hlidka-"+m.n+"-"+kind+".mp4";a.textContent=t("clipSave");
   e.appendChild(document.createElement("br"));e.appendChild(a);
  }else if(c.state==="failed"){
   const p=document.createElement("p");p.textContent=t("clipFailed");e.appendChild(p);
  }else{
   const p=document.createElement("p");p.textContent=c.state==="making"?t("clipMaking",{percent:c.percent}):t("clipWaiting");
   const b=document.createElement("progress");b.max=100;b.value=c.percent;e.appendChild(p);e.appendChild(b);
  }
 }
}
$("clipbtn").onclick=()=>{clipsOpen=true;
 fetch("/"+token+"/clips",{cache:"no-store"}).then(r=>r.ok?r.json():null).then(l=>{if(l)clipsDraw(l);}).catch(()=>{});};
window.hlidkaClipsOpen=()=>clipsOpen;
document.addEventListener("visibilitychange",()=>{if(document.visibilityState==="visible"){retry=0;connect();}});
window.addEventListener("pageshow",()=>connect());
connect();beat();clipsLook();
})();
</script></body></html>
)PAGE";
    // Nothing in the text belongs to one phone: the script takes the token from its own address
    // and the slot's key from localStorage. That is why PhonePageHtml can keep one copy for all of
    // them.
    return page;
}
}  // namespace

// Gives the whole page as one string, built at the first call and kept for the later ones. It is
// built again only when the game's language has changed, because that language is written into the
// script as GAME_LANGUAGE. Pages already open on phones keep the one they were loaded with.
std::string PhonePageHtml() {
    // Asked for on the server's threads; the catalogues are read before the
    // phones open and stay as they are.
    static std::mutex building;
    // Shared by all calls and touched only under `building`. `builtFor` is the language `page` was
    // made for, so the two have to change together.
    static std::string page, builtFor;
    // Held through the build as well, so two phones that ask at the same moment do not both build
    // the page or read it half written; the second waits and gets the finished one.
    std::lock_guard<std::mutex> held(building);
    // The first call finds `page` empty and builds whatever the language is; later calls build
    // only when the languages differ.
    if (page.empty() || builtFor != CurrentLanguage()) {
        // The page is stored before its language is noted. If the build throws, `builtFor` still
        // has its old value, and the next call tries again instead of taking the old page for the
        // new one.
        page = BuildPage();
        builtFor = CurrentLanguage();
    }
    // The caller gets a copy, made before the lock is released, so a rebuild on another thread
    // cannot change the text while it is being sent. Returning a reference would lose that.
    return page;
}
