# The mail encoders beside base64 (bench/jobs/mail.sh).
add_executable(mail_encode_bench ${CMAKE_CURRENT_LIST_DIR}/MailEncodeBench.cpp)
target_link_libraries(mail_encode_bench PRIVATE orbelane_mail)
