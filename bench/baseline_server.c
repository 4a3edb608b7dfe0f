/*
 * The same-work baseline of one OpenData call of the company environment,
 * in plain C: what a server at the limit of its work does for that call,
 * measured beside vrn-appserver by bench_serveraccess.
 *
 *   baseline_server DATABASE   prints "baseline listening on 127.0.0.1:PORT"
 *
 * What it does, per request on a kept-alive connection (one thread per
 * connection, blocking sockets, TCP_NODELAY):
 * - reads the request head up to its blank line and takes Content-Length
 *   from it, then reads that many body bytes (bytes of a next request stay
 *   in the buffer);
 * - finds the parameter string in the body by a plain scan for "P_COMPCD="
 *   and takes the company code up to the next ',' or '"';
 * - binds it to the statement prepared once per connection, on the
 *   connection's own sqlite3 handle, and steps through the rows;
 * - writes {"result": [paramvalue, {"columns": [...], "rows": [...]}]}: the
 *   parameter string echoed as it stood in the request, column names and
 *   types from the statement, every value JSON-escaped, formatted with
 *   snprintf into one buffer with the answer's head, and sent in one send.
 *
 * What it does not do: check the HTTP request line, method, path or
 * version, refuse malformed or oversized heads, parse the JSON body or the
 * parameter string as a whole, unescape them, look up the session header
 * (it ignores it), choose a procedure by name, time out idle peers or limit
 * connections. Any request gets the answer for the company found in it.
 */
#define _GNU_SOURCE
#include <sqlite3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

enum { bufferSize = 64 * 1024, answerSize = 256 * 1024 };

static const char *const query =
    "SELECT CODENM, CONTENTS FROM VRN_COMPENV WHERE COMPCD = ? ORDER BY SORTNO, CODENM";

static const char *databasePath;

struct Output
{
    char *data;
    size_t size;
    size_t capacity;
    int overflow;
};

static void put(struct Output *out, const char *text, size_t size)
{
    if (out->size + size > out->capacity) {
        out->overflow = 1;
        return;
    }
    memcpy(out->data + out->size, text, size);
    out->size += size;
}

static void putText(struct Output *out, const char *text)
{
    put(out, text, strlen(text));
}

/* A JSON string of UTF-8 text, with the escapes JSON requires. */
static void putString(struct Output *out, const unsigned char *text, size_t size)
{
    put(out, "\"", 1);
    size_t plain = 0;
    for (size_t i = 0; i < size; ++i) {
        const unsigned char c = text[i];
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        put(out, (const char *)text + plain, i - plain);
        plain = i + 1;
        char escape[8];
        if (c == '"' || c == '\\')
            snprintf(escape, sizeof escape, "\\%c", c);
        else
            snprintf(escape, sizeof escape, "\\u%04x", c);
        putText(out, escape);
    }
    put(out, (const char *)text + plain, size - plain);
    put(out, "\"", 1);
}

static const char *wireType(const char *declared)
{
    if (declared && (strcasestr(declared, "INT") != NULL))
        return "integer";
    return "string";
}

static int sendAll(int peer, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = send(peer, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return -1;
        data += n;
        size -= (size_t)n;
    }
    return 0;
}

/* The body of the answer for one request body; -1 when it does not fit. */
static int answerBody(sqlite3_stmt *statement, const char *body, size_t bodySize, struct Output *out)
{
    static const char key[] = "P_COMPCD=";
    const char *end = body + bodySize;
    const char *at = memmem(body, bodySize, key, sizeof key - 1);
    if (!at)
        return -1;
    const char *value = at + sizeof key - 1;
    const char *valueEnd = value;
    while (valueEnd < end && *valueEnd != ',' && *valueEnd != '"')
        ++valueEnd;
    const char *paramStart = at;
    while (paramStart > body && paramStart[-1] != '"')
        --paramStart;
    const char *paramEnd = valueEnd;
    while (paramEnd < end && *paramEnd != '"')
        ++paramEnd;

    sqlite3_bind_text(statement, 1, value, (int)(valueEnd - value), SQLITE_STATIC);
    putText(out, "{\"result\":[\"");
    put(out, paramStart, (size_t)(paramEnd - paramStart));
    putText(out, "\",{\"columns\":[");
    const int columns = sqlite3_column_count(statement);
    char column[256];
    for (int c = 0; c < columns; ++c) {
        snprintf(column, sizeof column, "%s{\"name\":\"%s\",\"type\":\"%s\"}", c ? "," : "",
                 sqlite3_column_name(statement, c), wireType(sqlite3_column_decltype(statement, c)));
        putText(out, column);
    }
    putText(out, "],\"rows\":[");
    int rows = 0;
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        putText(out, rows++ ? ",[" : "[");
        for (int c = 0; c < columns; ++c) {
            if (c)
                put(out, ",", 1);
            switch (sqlite3_column_type(statement, c)) {
            case SQLITE_NULL:
                putText(out, "null");
                break;
            case SQLITE_INTEGER:
                snprintf(column, sizeof column, "%lld", (long long)sqlite3_column_int64(statement, c));
                putText(out, column);
                break;
            default: {
                const unsigned char *text = sqlite3_column_text(statement, c);
                putString(out, text, (size_t)sqlite3_column_bytes(statement, c));
            }
            }
        }
        put(out, "]", 1);
    }
    putText(out, "]}]}");
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return step == SQLITE_DONE && !out->overflow ? 0 : -1;
}

static void *serve(void *argument)
{
    const int peer = (int)(intptr_t)argument;
    sqlite3 *db = NULL;
    sqlite3_stmt *statement = NULL;
    char *buffer = malloc(bufferSize);
    char *answer = malloc(answerSize);
    size_t filled = 0;
    if (!buffer || !answer || sqlite3_open_v2(databasePath, &db, SQLITE_OPEN_READWRITE, NULL) != SQLITE_OK
        || sqlite3_prepare_v3(db, query, -1, SQLITE_PREPARE_PERSISTENT, &statement, NULL) != SQLITE_OK) {
        fprintf(stderr, "baseline: %s\n", db ? sqlite3_errmsg(db) : "out of memory");
        goto done;
    }
    for (;;) {
        char *headEnd;
        while (!(headEnd = memmem(buffer, filled, "\r\n\r\n", 4))) {
            if (filled == bufferSize)
                goto done;
            const ssize_t n = recv(peer, buffer + filled, bufferSize - filled, 0);
            if (n <= 0)
                goto done;
            filled += (size_t)n;
        }
        *headEnd = '\0';
        size_t contentLength = 0;
        for (char *line = strstr(buffer, "\r\n"); line; line = strstr(line + 2, "\r\n")) {
            if (strncasecmp(line + 2, "Content-Length:", 15) == 0) {
                contentLength = strtoul(line + 17, NULL, 10);
                break;
            }
        }
        const size_t headSize = (size_t)(headEnd - buffer) + 4;
        if (headSize + contentLength > bufferSize)
            goto done;
        while (filled < headSize + contentLength) {
            const ssize_t n = recv(peer, buffer + filled, bufferSize - filled, 0);
            if (n <= 0)
                goto done;
            filled += (size_t)n;
        }

        /* The body goes after room for the head, which is then written in
           front of it, so that head and body leave in one send. */
        enum { headRoom = 256 };
        struct Output body = {answer + headRoom, 0, answerSize - headRoom, 0};
        if (answerBody(statement, buffer + headSize, contentLength, &body) != 0)
            goto done;
        char head[headRoom];
        const int headLength = snprintf(head, sizeof head,
                                        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                        "Content-Length: %zu\r\nKeep-Alive: timeout=2\r\n\r\n",
                                        body.size);
        char *start = answer + headRoom - headLength;
        memcpy(start, head, (size_t)headLength);
        if (sendAll(peer, start, (size_t)headLength + body.size) != 0)
            goto done;

        const size_t used = headSize + contentLength;
        memmove(buffer, buffer + used, filled - used);
        filled -= used;
    }
done:
    sqlite3_finalize(statement);
    sqlite3_close(db);
    free(answer);
    free(buffer);
    close(peer);
    return NULL;
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: baseline_server DATABASE\n");
        return 2;
    }
    databasePath = argv[1];
    signal(SIGPIPE, SIG_IGN);

    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    struct sockaddr_in addr;
    memset(&addr, 0, sizeof addr);
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    if (bind(listener, (struct sockaddr *)&addr, sizeof addr) != 0 || listen(listener, 64) != 0
        || getsockname(listener, (struct sockaddr *)&addr, &length) != 0) {
        perror("baseline");
        return 1;
    }
    printf("baseline listening on 127.0.0.1:%d\n", ntohs(addr.sin_port));
    fflush(stdout);
    for (;;) {
        const int peer = accept(listener, NULL, NULL);
        if (peer < 0)
            continue;
        setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        pthread_t thread;
        if (pthread_create(&thread, NULL, serve, (void *)(intptr_t)peer) != 0) {
            close(peer);
            continue;
        }
        pthread_detach(thread);
    }
}
