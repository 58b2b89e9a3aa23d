D,"1","Meyer","Anna","Hauptstraße 12","Berlin","","10115","Germany","anna.meyer@example.com, anna@home.example","+49 171/6459938","Met at the fair."
D,"2","Schulz","Bernd","Am Markt 3","Würzburg","Bayern","97070","Germany","Bernd Schulz <bernd@example.org>","0936 77 12 40",""
D,"3","山田","太郎","1-2-3 Shibuya","Shibuya-ku","Tokyo","150-0002","Japan","taro.yamada@example.jp; t.yamada@example.com","+81 3-1234-5678","Tokyo office"
D,"4","Hoffmann","Clara","","","","","","clara@example.org","",""
