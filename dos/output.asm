; Output: the T command, which writes the whole text to a file or a DOS device, and the
; command runner, which starts COMSPEC with "/C " and the command through DOS EXEC.

; writeDocument: the prompt on rows 2-5 through DOS, the name in the field at row 5 column 9.
; Every failure of writeText (a name refused, a write that does not store every byte)
; rings the bell.
writeDocument:
        call clearBody
        mov dx, 0200h
        call setCursor
        mov dx, writePrompt
        mov ah, 09h
        int 21h
        mov di, outputNameField
        call editField
        cmp al, 1Bh
        je .done
        call writeText
        jnc .done
        mov al, 7
        call teletype
.done:
        ret

; writeText: CF = 1 on failure. The name is the field's text, NUL-ended (a full field ends at
; the zero byte kept after it). The program's own file is refused; a device takes the bytes as
; they are; a new file is written in place; an existing file is replaced only once a temporary
; file beside it holds every byte, so a full disk leaves the old one whole.
writeText:
        call isOwnFile
        jc .failed
        mov dx, outputNameField + 1
        mov ax, 3D01h               ; open for writing: a device or a file that is there
        int 21h
        jnc .opened
        cmp ax, 2                   ; not there: a new file
        jne .failed
        jmp createAndWrite
.opened:
        mov bx, ax
        mov ax, 4400h
        int 21h
        test dl, 80h
        jz .existing
        or dl, 20h                  ; raw: a 1Ah does not end the bytes
        xor dh, dh
        mov ax, 4401h
        int 21h
        jmp writeAndClose
.existing:
        mov ah, 3Eh
        int 21h
        call makeTempName
        jc .failed
        call createAndWrite
        jc .failed
        mov dx, outputNameField + 1
        mov ah, 41h                 ; the old file goes only now that the new one is whole
        int 21h
        mov dx, tempName
        jc .dropTemp
        mov di, outputNameField + 1 ; ES = DS
        mov ah, 56h
        int 21h
        ret
.dropTemp:
        mov ah, 41h
        int 21h
.failed:
        stc
        ret

; createAndWrite: DX = a file name. Creates the file and writes the text into it; CF = 1 on
; failure, with what was written deleted.
createAndWrite:
        xor cx, cx
        mov ah, 3Ch
        int 21h
        jc .done
        mov bx, ax
        call writeAndClose
        jnc .done
        mov ah, 41h
        int 21h
        stc
.done:
        ret

; writeAndClose: BX = an open handle. Writes the text and closes the handle; CF = 1 when not
; every byte was written. Keeps DX.
writeAndClose:
        push dx
        mov dx, TextBase
        mov cx, [textLength]
.more:
        jcxz .close
        mov ah, 40h
        int 21h
        jc .failed
        test ax, ax
        jz .failed
        add dx, ax
        sub cx, ax
        jmp .more
.failed:
        mov cx, 1                   ; remembers the failure across the close
.close:
        mov ah, 3Eh
        int 21h
        pop dx
        cmp cx, 1                   ; CF = 1 when CX is 0, the text all written
        cmc
        ret

; makeTempName: tempName = the directory part of the typed name and the first of VIEWER~0.TMP
; to VIEWER~9.TMP that is not there; CF = 1 when all are. DX = tempName.
makeTempName:
        mov si, outputNameField + 1
        mov di, tempName
        mov bx, di                  ; just after the last '\', '/' or ':'
.copy:
        lodsb
        stosb
        cmp al, '\'
        je .separator
        cmp al, '/'
        je .separator
        cmp al, ':'
        jne .next
.separator:
        mov bx, di
.next:
        test al, al
        jnz .copy
        mov di, bx
        mov si, tempPattern
        mov cx, tempPatternSize
        rep movsb
        mov dx, tempName
.probe:
        mov ax, 4300h               ; attributes: fails when there is no such file
        int 21h
        jc .free
        inc byte [di - 6]           ; the digit
        cmp byte [di - 6], '9'
        jbe .probe
        stc
        ret
.free:
        clc
        ret

; runCommand: the command stands in commandTail. The memory block shrinks to the image, the
; screen clears to 1Fh, COMSPEC runs "/C command", and a key is awaited.
runCommand:
        mov bx, [textLength]        ; paragraphs up to the end of the LineTable
        add bx, [lineCount]
        add bx, [lineCount]
        add bx, TextBase + 15
        rcr bx, 1                   ; the carry is the 17th bit (a full segment is 1000h)
        mov cl, 3
        shr bx, cl
        mov ah, 4Ah                 ; ES = the program prefix
        int 21h
        mov ax, 0700h
        mov bh, 1Fh
        xor cx, cx
        mov dx, 184Fh
        call scrollWindow
        xor dx, dx
        call putCursor
        cmp byte [commandTail], 7Eh ; more than DOS passes after "/C ": not started
        ja .done
        call findComspec
        jnc .done
        mov [savedStack], sp
        push ds
        mov ds, ax                  ; DS:DX = the interpreter's path in the environment
        mov bx, execBlock
        mov ax, 4B00h
        int 21h
        cli                         ; DOS 2 returns with every register but CS:IP lost
        mov ax, cs
        mov ss, ax
        mov sp, [cs:savedStack]
        sti
        mov ds, ax
        mov es, ax
        cld
.done:
        mov dx, pressAnyKey
        mov ah, 09h
        int 21h
        jmp readKey
