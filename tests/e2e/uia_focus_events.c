/* uia_focus_events: what a Windows screen reader is told when the focus
 * moves, written down for the end-to-end harness (wine10.py).
 *
 * A UI Automation client in a process of its own, as Narrator and NVDA are:
 * it registers a focus-changed handler (IUIAutomation::
 * AddFocusChangedEventHandler) and writes one line for every event, with
 * the focused element's name, control type, AutomationId, FullDescription
 * and HelpText as the event carried them (its cache request), until the
 * stop file appears.
 *
 *   uia_focus_events.exe OUT.txt STOPFILE
 *
 * OUT.txt, UTF-8, one record a line, fields separated by tabs, each value
 * with backslash, tab, CR and LF written as \\, \t, \r and \n:
 *
 *   listening
 *   focus <n> name=<text> type=<control type id> id=<AutomationId> description=<text> help=<text>
 *   error <what> <HRESULT>
 *   stopped <events>
 *
 * A property the element does not have is left out of its line; one that
 * could not be read is written as <name>!=<HRESULT in hex>.
 *
 * Wine 10 forwards only this handler to other processes; it answers
 * E_NOTIMPL to the plain Get*PropertyValue, so the ...Ex forms are used,
 * with ignoreDefaultValue TRUE.
 */
#include <windows.h>
#include <ole2.h>
#include <stdio.h>
#include <stdlib.h>

/* The client interfaces, declared here up to the methods used: the MinGW-w64
 * headers of Debian 12 (mingw-w64 10) have the provider side of UI
 * Automation only. The slots follow UIAutomationClient.idl. */
typedef int PROPERTYID;
typedef struct Automation Automation;
typedef struct Element Element;
typedef struct CacheRequest CacheRequest;
typedef struct FocusHandler FocusHandler;

/* The three methods every COM interface begins with. */
#define UNKNOWN_METHODS(Self)                                            \
    HRESULT(STDMETHODCALLTYPE *QueryInterface)(Self *, REFIID, void **); \
    ULONG(STDMETHODCALLTYPE *AddRef)(Self *);                            \
    ULONG(STDMETHODCALLTYPE *Release)(Self *)

typedef struct {
    UNKNOWN_METHODS(Element);
    void *SetFocusToGetCachedPropertyValue[10];  /* SetFocus ... GetCachedPropertyValue */
    HRESULT(STDMETHODCALLTYPE *GetCachedPropertyValueEx)(Element *, PROPERTYID, BOOL, VARIANT *);
} ElementMethods;
struct Element {
    const ElementMethods *methods;
};

typedef struct {
    UNKNOWN_METHODS(CacheRequest);
    HRESULT(STDMETHODCALLTYPE *AddProperty)(CacheRequest *, PROPERTYID);
} CacheRequestMethods;
struct CacheRequest {
    const CacheRequestMethods *methods;
};

typedef struct {
    UNKNOWN_METHODS(FocusHandler);
    HRESULT(STDMETHODCALLTYPE *HandleFocusChangedEvent)(FocusHandler *, Element *);
} FocusHandlerMethods;
struct FocusHandler {
    const FocusHandlerMethods *methods;
};

typedef struct {
    UNKNOWN_METHODS(Automation);
    void *CompareElementsToGetContentViewCondition[17];  /* CompareElements ... get_ContentViewCondition */
    HRESULT(STDMETHODCALLTYPE *CreateCacheRequest)(Automation *, CacheRequest **);
    void *CreateTrueConditionToRemoveStructureChangedEventHandler[18];
    HRESULT(STDMETHODCALLTYPE *AddFocusChangedEventHandler)(Automation *, CacheRequest *, FocusHandler *);
    HRESULT(STDMETHODCALLTYPE *RemoveFocusChangedEventHandler)(Automation *, FocusHandler *);
} AutomationMethods;
struct Automation {
    const AutomationMethods *methods;
};

static const CLSID kCUIAutomation = {0xff48dba4, 0x60ef, 0x4201, {0xaa, 0x87, 0x54, 0x10, 0x3e, 0xef, 0x59, 0x4e}};
static const IID kIUIAutomation = {0x30cbe57d, 0xd9d0, 0x452a, {0xab, 0x13, 0x7a, 0xc5, 0xac, 0x48, 0x25, 0xee}};
static const IID kIFocusChangedEventHandler = {
    0xc270f6b5, 0x5c69, 0x4290, {0x97, 0x45, 0x7a, 0x7f, 0x97, 0x16, 0x94, 0x68}};

enum {
    kNameProperty = 30005,
    kControlTypeProperty = 30003,
    kAutomationIdProperty = 30011,
    kHelpTextProperty = 30013,
    kFullDescriptionProperty = 30159,
};

static FILE *out;
static CRITICAL_SECTION lock;
static LONG events;

static const struct {
    PROPERTYID id;
    const char *label;
} kProperties[] = {
    {kNameProperty, "name"},
    {kControlTypeProperty, "type"},
    {kAutomationIdProperty, "id"},
    {kFullDescriptionProperty, "description"},
    {kHelpTextProperty, "help"},
};
#define PROPERTIES ((int)(sizeof kProperties / sizeof kProperties[0]))

static void WriteEscaped(const WCHAR *text) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, NULL, 0, NULL, NULL);
    char *utf8 = malloc(size > 0 ? size : 1);
    if (!utf8) return;
    if (size <= 0 || !WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, size, NULL, NULL)) utf8[0] = '\0';
    for (const char *c = utf8; *c; ++c) {
        switch (*c) {
        case '\\': fputs("\\\\", out); break;
        case '\t': fputs("\\t", out); break;
        case '\r': fputs("\\r", out); break;
        case '\n': fputs("\\n", out); break;
        default: fputc(*c, out);
        }
    }
    free(utf8);
}

static void WriteProperty(Element *element, int p) {
    VARIANT value;
    VariantInit(&value);
    HRESULT hr = element->methods->GetCachedPropertyValueEx(element, kProperties[p].id, TRUE, &value);
    if (FAILED(hr)) {
        fprintf(out, "\t%s!=%08lx", kProperties[p].label, (unsigned long)hr);
        return;
    }
    switch (V_VT(&value)) {
    case VT_BSTR:
        fprintf(out, "\t%s=", kProperties[p].label);
        WriteEscaped(V_BSTR(&value));
        break;
    case VT_I4: fprintf(out, "\t%s=%ld", kProperties[p].label, (long)V_I4(&value)); break;
    default: break;  /* not set on this element (VT_EMPTY, or the "not supported" object) */
    }
    VariantClear(&value);
}

static HRESULT STDMETHODCALLTYPE QueryInterface(FocusHandler *self, REFIID riid, void **object) {
    if (IsEqualIID(riid, &IID_IUnknown) || IsEqualIID(riid, &kIFocusChangedEventHandler)) {
        *object = self;
        return S_OK;
    }
    *object = NULL;
    return E_NOINTERFACE;
}
/* One static handler that lives as long as the process. */
static ULONG STDMETHODCALLTYPE AddRef(FocusHandler *self) { (void)self; return 2; }
static ULONG STDMETHODCALLTYPE Release(FocusHandler *self) { (void)self; return 1; }

static HRESULT STDMETHODCALLTYPE HandleFocusChangedEvent(FocusHandler *self, Element *sender) {
    (void)self;
    EnterCriticalSection(&lock);
    if (out) {
        fprintf(out, "focus\t%ld", (long)InterlockedIncrement(&events));
        if (sender)
            for (int p = 0; p < PROPERTIES; ++p) WriteProperty(sender, p);
        fputc('\n', out);
        fflush(out);
    }
    LeaveCriticalSection(&lock);
    return S_OK;
}

static const FocusHandlerMethods handlerMethods = {QueryInterface, AddRef, Release, HandleFocusChangedEvent};
static FocusHandler handler = {&handlerMethods};

static int Fail(const char *what, HRESULT hr) {
    fprintf(out, "error\t%s\t%08lx\n", what, (unsigned long)hr);
    fclose(out);
    return 1;
}

int main(int argc, char **argv) {
    if (argc != 3) {
        fputs("usage: uia_focus_events OUT.txt STOPFILE\n", stderr);
        return 2;
    }
    out = fopen(argv[1], "wb");
    if (!out) return 2;
    InitializeCriticalSection(&lock);
    HRESULT hr = CoInitializeEx(NULL, COINIT_MULTITHREADED);
    if (FAILED(hr)) return Fail("CoInitializeEx", hr);
    Automation *automation = NULL;
    hr = CoCreateInstance(&kCUIAutomation, NULL, CLSCTX_INPROC_SERVER, &kIUIAutomation, (void **)&automation);
    if (FAILED(hr)) return Fail("CoCreateInstance(CUIAutomation)", hr);
    CacheRequest *cache = NULL;
    hr = automation->methods->CreateCacheRequest(automation, &cache);
    if (FAILED(hr)) return Fail("CreateCacheRequest", hr);
    for (int p = 0; p < PROPERTIES; ++p) {
        hr = cache->methods->AddProperty(cache, kProperties[p].id);
        if (FAILED(hr)) return Fail("AddProperty", hr);
    }
    hr = automation->methods->AddFocusChangedEventHandler(automation, cache, &handler);
    if (FAILED(hr)) return Fail("AddFocusChangedEventHandler", hr);
    fputs("listening\n", out);
    fflush(out);

    while (GetFileAttributesA(argv[2]) == INVALID_FILE_ATTRIBUTES) Sleep(100);

    hr = automation->methods->RemoveFocusChangedEventHandler(automation, &handler);
    EnterCriticalSection(&lock);
    if (FAILED(hr)) fprintf(out, "error\tRemoveFocusChangedEventHandler\t%08lx\n", (unsigned long)hr);
    fprintf(out, "stopped\t%ld\n", (long)events);
    fclose(out);
    out = NULL;
    LeaveCriticalSection(&lock);
    /* Wine's UI Automation threads may still hold references: end here. */
    ExitProcess(0);
}
