# The input filter of the API reference (comments-as-docs.sh runs it on a
# header, read twice). The headers' own comments become the documentation:
#
#  - the comment at the top of a header (its contract) describes the file,
#    and the class the header is named after (pmxDataSource.h:
#    TPMXDataSource) or that its first word names ("TPMXController: ...");
#  - a comment directly above a declaration documents it;
#  - a comment inside a class that begins with a heading in capitals
#    ("SIGNALS. Each event ...") is a note on the class: it is added to the
#    class's description;
#  - section separators ("// ---- storage ----"), and comments followed by a
#    blank line, an access specifier or the end of a block, stay comments:
#    they speak of what follows, not of the next declaration.
#
#  - a comment after a member or an enumerator on the same line
#    ("int FLength; // in days") documents it; one after code in a function
#    body stays a comment.
#
# Characters that Doxygen would read as commands or markup are escaped in
# the documentation lines (not in a text in double quotes, which Doxygen
# takes as it stands), and so are the dots that would end a list (a dot
# after a blank) or a brief ("0 .. n": dots before a blank).

function trim(s) { sub(/^[ \t]+/, "", s); sub(/[ \t]+$/, "", s); return s }

# The text of a comment line, without its slashes.
function commentText(line,   t) {
    t = line
    sub(/^[ \t]*\/\/ ?/, "", t)
    return t
}

# Doxygen takes a text in double quotes as it stands, also one that goes on
# to the next line of the comment (inQuote); the rest is escaped.
function escaped(t,   out, q) {
    out = ""
    while (1) {
        q = index(t, "\"")
        if (inQuote) {
            if (q == 0)
                return out t
            out = out substr(t, 1, q)
            inQuote = 0
        } else {
            if (q == 0)
                return out escapedText(t)
            out = out escapedText(substr(t, 1, q - 1)) "\""
            inQuote = 1
        }
        t = substr(t, q + 1)
    }
}

function escapedText(t) {
    gsub(/[\\@<>&#%$]/, "\\\\&", t)
    gsub(/\.\.( |$)/, "..\\&nbsp;", t)
    gsub(/ \./, " \\.", t)
    return t
}

function isSeparator(line) {
    return line ~ /^[ \t]*\/\/[ \t]*[-=*~][-=*~][-=*~]/
}

function isHeading(line,   t) {
    t = commentText(line)
    return t ~ /^[A-Z][A-Z'\/-]+( [A-Z][A-Z'\/-]+)*( \([^)]*\))?[.:]( |$)/ ||
           t ~ /^[A-Z][A-Z'\/-]+( [A-Z][A-Z'\/-]+)+ /
}

# A line after which a comment is no documentation of it.
function endsDocumentation(line,   t) {
    t = trim(line)
    return t == "" || t ~ /^}/ || t ~ /^#/ ||
           t ~ /^(public|protected|private)( Q_SLOTS| slots)?:$/ || t ~ /^(Q_SIGNALS|signals|Q_SLOTS):$/
}

# The class a line declares (a definition, not a forward declaration), or "".
function declaredClass(line,   t) {
    t = line
    if (t !~ /^[ \t]*(class|struct)[ \t]/ || t ~ /;[ \t]*$/)
        return ""
    sub(/^[ \t]*(class|struct)[ \t]+/, "", t)
    sub(/^TARVENO_EXPORT[ \t]+/, "", t)
    sub(/^\[\[[^]]*\]\][ \t]+/, "", t)
    if (t !~ /^[A-Za-z_]/)
        return ""
    match(t, /^[A-Za-z_][A-Za-z0-9_:]*/)
    return substr(t, 1, RLENGTH)
}

# The change of brace depth on a line, its comments and literals left out.
function braceChange(line,   t, opens, closes) {
    t = line
    gsub(/\\./, "", t)
    gsub(/"[^"]*"/, "", t)
    gsub(/'[^']*'/, "", t)
    sub(/\/\/.*/, "", t)
    opens = gsub(/{/, "{", t)
    closes = gsub(/}/, "}", t)
    return opens - closes
}

# Follows the braces of a line: a brace opened by a line that declares a
# class, struct, union, enum, namespace or extern block (or by the line after
# one) opens a scope of declarations, any other a body or an initializer.
# bodyDepth counts the open ones of the second kind.
function followBraces(line,   t, i, c, scope) {
    t = line
    gsub(/\\./, "", t)
    gsub(/"[^"]*"/, "", t)
    gsub(/'[^']*'/, "", t)
    sub(/\/\/.*/, "", t)
    scope = scopePending || t ~ /(^|[^A-Za-z0-9_])(class|struct|union|enum|namespace|extern)([^A-Za-z0-9_]|$)/
    scopePending = 0
    for (i = 1; i <= length(t); i++) {
        c = substr(t, i, 1)
        if (c == "{") {
            kinds[++kindCount] = scope ? "scope" : "body"
            if (!scope)
                bodyDepth++
            scope = 0
        } else if (c == "}" && kindCount > 0) {
            if (kinds[kindCount--] == "body")
                bodyDepth--
        }
    }
    if (scope && t !~ /;[ \t]*$/ && trim(t) != "")
        scopePending = 1
}

# A declaration with a comment after it, in a scope of declarations: the
# comment becomes its documentation ("///<").
function memberComment(line,   at, code) {
    if (bodyDepth > 0 || line ~ /^[ \t]*#/)
        return line
    at = index(line, "//")
    if (at == 0)
        return line
    code = substr(line, 1, at - 1)
    if (code ~ /"/ || code !~ /[;,][ \t]+$/ || substr(line, at + 2, 1) == "/")
        return line
    inQuote = 0
    return code "///< " escaped(trim(substr(line, at + 2)))
}

function innermostClass(   i, name) {
    name = ""
    for (i = 1; i <= depthCount; i++)
        name = name (name == "" ? "" : "::") stackName[i]
    return name
}

# Pass 1: the contract and the class it describes.
FNR == NR {
    if (contractEnd == 0 && !sawCode) {
        if ($0 ~ /^[ \t]*\/\//) {
            if (contractStart == 0)
                contractStart = FNR
        } else if (contractStart != 0) {
            contractEnd = FNR - 1
        } else if (trim($0) != "" && $0 !~ /^#/) {
            sawCode = 1
        }
    }
    name = declaredClass($0)
    if (name != "")
        classes[name] = 1
    lines[FNR] = $0
    next
}

FNR == 1 {
    if (contractStart != 0 && contractEnd == 0)
        contractEnd = NR - FNR
    base = FILENAME
    sub(/.*\//, "", base)
    sub(/\.h$/, "", base)
    mainClass = ""
    if (contractStart != 0) {
        first = commentText(lines[contractStart])
        if (match(first, /^[A-Za-z_][A-Za-z0-9_]*:/) && (substr(first, 1, RLENGTH - 1) in classes))
            mainClass = substr(first, 1, RLENGTH - 1)
    }
    if (mainClass == "")
        for (c in classes)
            if (tolower(c) == tolower("T" base))
                mainClass = c
    blockCount = 0
    depth = 0
    depthCount = 0
    pending = ""
    kindCount = 0
    bodyDepth = 0
    scopePending = 0
}

function emitPlain(   i) {
    for (i = 1; i <= blockCount; i++)
        print block[i]
}

function emitDoc(prefix,   i, indent) {
    for (i = 1; i <= blockCount; i++) {
        indent = block[i]
        sub(/\/\/.*/, "", indent)
        print indent "///" prefix escaped(commentText(block[i]))
    }
}

# The contract as the class's description: "TPMXController: the base ..."
# reads "The base ...".
function emitContract(indent,   i, t) {
    inQuote = 0
    for (i = contractStart; i <= contractEnd; i++) {
        t = commentText(lines[i])
        if (i == contractStart && index(t, mainClass ": ") == 1) {
            t = substr(t, length(mainClass) + 3)
            t = toupper(substr(t, 1, 1)) substr(t, 2)
        }
        print indent "/// " escaped(t)
    }
}

# The comment block before `line` (the line that ends it, "" at the end).
function flush(line, lineNumber,   i, j, start, cls) {
    if (blockCount == 0)
        return
    inQuote = 0
    if (block_first == contractStart && contractStart != 0) {
        # The file keeps the first paragraph when its class takes the whole.
        print "/** \\file"
        for (i = 1; i <= blockCount; i++) {
            if (mainClass != "" && trim(commentText(block[i])) == "")
                break
            print " * " escaped(commentText(block[i]))
        }
        print " */"
        blockCount = 0
        return
    }
    # Separators and what stands above them stay comments.
    start = 1
    for (i = 1; i <= blockCount; i++)
        if (isSeparator(block[i]))
            start = i + 1
    for (i = 1; i < start; i++)
        print block[i]
    for (i = start; i <= blockCount; i++)
        block[i - start + 1] = block[i]
    blockCount -= start - 1
    if (blockCount == 0)
        return
    if (lineNumber == 0 || endsDocumentation(line)) {
        emitPlain()
    } else if (depthCount > 0 && isHeading(block[1])) {
        # A note on the class: a description block of its own, which
        # Doxygen adds to the class's.
        cls = innermostClass()
        emitPlain()
        print "/** \\class " cls
        print " * \\details"
        for (i = 1; i <= blockCount; i++)
            print " * " escaped(commentText(block[i]))
        print " */"
    } else {
        emitDoc(" ")
        ownDoc = 1
    }
    blockCount = 0
}

{
    if ($0 ~ /^[ \t]*\/\/([^\/]|$)/ && blockCount == 0 && trailingAt > 0 && index($0, "//") == trailingAt) {
        # The comment after a member goes on below it.
        print substr($0, 1, trailingAt - 1) "///< " escaped(trim(substr($0, trailingAt + 2)))
        next
    }
    trailingAt = 0
    if ($0 ~ /^[ \t]*\/\/([^\/]|$)/) {
        if (blockCount == 0)
            block_first = FNR
        block[++blockCount] = $0
        next
    }
    ownDoc = 0
    flush($0, FNR)
    name = declaredClass($0)
    if (name != "" && name == mainClass && depthCount == 0 && contractStart != 0) {
        indent = $0
        sub(/[^ \t].*/, "", indent)
        if (ownDoc)
            print indent "///"
        emitContract(indent)
    }
    if (name != "")
        pending = name
    change = braceChange($0)
    if (pending != "" && index($0, "{") > 0) {
        stackName[++depthCount] = pending
        stackDepth[depthCount] = depth + 1
        pending = ""
    }
    depth += change
    while (depthCount > 0 && depth < stackDepth[depthCount])
        depthCount--
    if (pending != "" && $0 ~ /;[ \t]*$/)
        pending = ""
    out = memberComment($0)
    if (out != $0)
        trailingAt = index($0, "//")
    followBraces($0)
    print out
}

END {
    flush("", 0)
}
